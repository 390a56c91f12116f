/*
 * Plays a switchable device as an MQTT client on libmosquitto. connect() makes the client and
 * starts the library's network thread; the callbacks run on that thread, the public methods on the
 * caller's, and m_mutex guards the state both use. A command goes from onMessage() through
 * switchTo() to publish(), which notes the ids of state reports for onPublish() to count once
 * acknowledged. A restart passes its state through m_restoring, which reportRestored() takes up
 * when the device is online again.
 */
#include "standin.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <optional>
#include <utility>

namespace {

// At QoS 1 the broker acknowledges a publish, and that acknowledgement is what brings onPublish()
// the id of a report.
constexpr int kQos = 1;

std::string clientId(const std::string &topic)
{
    return "brisolva-standin-" + topic;
}

} // namespace

StandIn::StandIn(Firmware firmware, quint16 port, const QString &topic)
    : m_firmware(firmware), m_port(port), m_topic(topic.toStdString())
{
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
    connect();
}

StandIn::~StandIn()
{
    disconnect(false);
}

bool StandIn::ready() const
{
    std::lock_guard lock(m_mutex);
    return m_ready;
}

void StandIn::setSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_silent = silent;
}

void StandIn::dropOff()
{
    {
        // Set before the network is left, so that a command already on its way is dropped by
        // onMessage().
        std::lock_guard lock(m_mutex);
        m_away = true;
    }
    switch (m_firmware) {
    case Firmware::Tasmota:
    case Firmware::Shelly:
        disconnect(true);
        break;
    case Firmware::Zigbee2mqtt:
        // The bridge stays and tells that the device no longer answers. The commands leave the
        // broker for no one before that word does: the broker handles one client's packets in
        // order.
        mosquitto_unsubscribe(m_client, nullptr, commandTopic().c_str());
        publish(presenceTopic(), presence(false), true, false);
        break;
    case Firmware::Plain:
        break;
    }
}

void StandIn::comeBack()
{
    {
        std::lock_guard lock(m_mutex);
        m_away = false;
    }
    switch (m_firmware) {
    case Firmware::Tasmota:
    case Firmware::Shelly:
        connect();
        break;
    case Firmware::Zigbee2mqtt:
        mosquitto_subscribe(m_client, nullptr, commandTopic().c_str(), kQos);
        publish(presenceTopic(), presence(true), true, false);
        // The connection was kept, so no onConnect() comes to do this.
        reportRestored();
        break;
    case Firmware::Plain:
        break;
    }
}

void StandIn::restart(bool on)
{
    dropOff();
    {
        // Set after dropOff() and before comeBack(), whose way online takes the value up. For the
        // firmwares that disconnect, the old network thread has ended by now and cannot take it
        // too early.
        std::lock_guard lock(m_mutex);
        m_restoring = on;
    }
    comeBack();
}

void StandIn::press()
{
    std::lock_guard lock(m_mutex);
    // Reading and flipping the state under one lock keeps a command on the network thread from
    // coming in between.
    switchTo(!m_on);
}

bool StandIn::isOn() const
{
    std::lock_guard lock(m_mutex);
    return m_on;
}

QList<int> StandIn::pulseTimes() const
{
    std::lock_guard lock(m_mutex);
    return m_pulseTimes;
}

QList<bool> StandIn::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

int StandIn::reportsAcknowledged() const
{
    std::lock_guard lock(m_mutex);
    return m_reportsAcknowledged;
}

void StandIn::connect()
{
    // true asks for a clean session, so the broker holds back no commands from the time away.
    mosquitto *client = mosquitto_new(clientId(m_topic).c_str(), true, this);
    if (!client)
        qFatal("stand-in: mosquitto_new failed");
    // MQTT 5, so that it can leave as a device that drops off does: with its will told.
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // The will travels in the connect packet, so it has to be set before connecting. It is
    // retained on the topic where onConnect() puts the online word, and so replaces it.
    if (m_firmware == Firmware::Tasmota || m_firmware == Firmware::Shelly) {
        const std::string offline = presence(false);
        mosquitto_will_set(client, presenceTopic().c_str(), int(offline.size()), offline.data(),
                           kQos, true);
    }
    mosquitto_connect_callback_set(client, &StandIn::onConnect);
    mosquitto_subscribe_callback_set(client, &StandIn::onSubscribe);
    mosquitto_message_callback_set(client, &StandIn::onMessage);
    mosquitto_publish_callback_set(client, &StandIn::onPublish);
    {
        // Stored before the network thread starts, as its callbacks publish through m_client and
        // set m_ready.
        std::lock_guard lock(m_mutex);
        m_client = client;
        m_ready = false;
    }
    if (mosquitto_connect(client, "127.0.0.1", m_port, 60) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS) {
        qFatal("stand-in cannot connect to port %d", int(m_port));
    }
}

void StandIn::disconnect(bool withWill)
{
    mosquitto *client = nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Taking the pointer out under the lock makes a second call, as from the destructor after
        // dropOff(), find null and return.
        std::swap(client, m_client);
        m_ready = false;
    }
    if (!client)
        return;
    // The mutex must be free here: stopping the loop waits for the network thread, whose callbacks
    // lock it, and would deadlock otherwise. The reason code makes the broker send the will
    // despite an orderly leave; with 0 it discards the will.
    mosquitto_disconnect_v5(client, withWill ? MQTT_RC_DISCONNECT_WITH_WILL_MSG : 0, nullptr);
    mosquitto_loop_stop(client, false);
    mosquitto_destroy(client);
}

// With the mutex held.
void StandIn::switchTo(bool on)
{
    // Compared before m_on is overwritten. A second ON to a Shelly that is on publishes nothing,
    // while a Tasmota sends its two reports again.
    const bool changed = m_on != on;
    m_on = on;
    switch (m_firmware) {
    case Firmware::Tasmota:
        publish("stat/" + m_topic + "/RESULT", on ? R"({"POWER":"ON"})" : R"({"POWER":"OFF"})",
                false, true);
        publish("stat/" + m_topic + "/POWER", on ? "ON" : "OFF", false, true);
        break;
    case Firmware::Shelly: {
        // A Shelly tells only a change.
        if (!changed)
            break;
        const std::string output = on ? "true" : "false";
        publish(m_topic + "/events/rpc",
                R"({"src":")" + m_topic + R"(","dst":")" + m_topic +
                    R"(/events","method":"NotifyStatus","params":{"ts":1766066700.12,)"
                    R"("switch:0":{"id":0,"output":)" +
                    output + R"(,"source":"MQTT"}}})",
                false, true);
        publish(m_topic + "/status/switch:0",
                R"({"id":0,"source":"MQTT","output":)" + output +
                    R"(,"apower":0.0,"voltage":231.2,"temperature":{"tC":41.3,"tF":106.3}})",
                false, true);
        break;
    }
    case Firmware::Zigbee2mqtt:
        publish("zigbee2mqtt/" + m_topic,
                on ? R"({"linkquality":87,"state":"ON"})" : R"({"linkquality":87,"state":"OFF"})",
                false, true);
        break;
    case Firmware::Plain:
        publish(m_topic + "/state", on ? "1" : "0", false, true);
        break;
    }
}

// With the mutex held when report is true.
void StandIn::publish(const std::string &topic, const std::string &payload, bool retain,
                      bool report)
{
    int mid = 0;
    // The held mutex makes onPublish() wait until the id is in the list, even if the
    // acknowledgement arrives before this thread has stored it. A publish that fails leaves no id.
    if (mosquitto_publish(m_client, &mid, topic.c_str(), int(payload.size()), payload.data(), kQos,
                          retain) == MOSQ_ERR_SUCCESS &&
        report) {
        m_reportIds.append(mid);
    }
}

std::string StandIn::commandTopic() const
{
    switch (m_firmware) {
    case Firmware::Tasmota:
        return "cmnd/" + m_topic + "/POWER";
    case Firmware::Shelly:
        return m_topic + "/rpc";
    case Firmware::Zigbee2mqtt:
        return "zigbee2mqtt/" + m_topic + "/set";
    case Firmware::Plain:
        break;
    }
    return m_topic + "/set";
}

std::string StandIn::presenceTopic() const
{
    switch (m_firmware) {
    case Firmware::Tasmota:
        return "tele/" + m_topic + "/LWT";
    case Firmware::Shelly:
        return m_topic + "/online";
    case Firmware::Zigbee2mqtt:
        return "zigbee2mqtt/" + m_topic + "/availability";
    case Firmware::Plain:
        break;
    }
    // Plain ends up here; the callers leave presence out for it, so nothing is published to an
    // empty topic.
    return {};
}

std::string StandIn::presence(bool online) const
{
    switch (m_firmware) {
    case Firmware::Tasmota:
        return online ? "Online" : "Offline";
    case Firmware::Shelly:
        return online ? "true" : "false";
    case Firmware::Zigbee2mqtt:
        return online ? R"({"state":"online"})" : R"({"state":"offline"})";
    case Firmware::Plain:
        break;
    }
    return {};
}

void StandIn::onConnect(mosquitto *client, void *self, int result)
{
    auto *standIn = static_cast<StandIn *>(self);
    if (result != 0)
        return;
    // In one packet, so that it is ready for both once it is subscribed.
    std::string command = standIn->commandTopic();
    std::string backlog = "cmnd/" + standIn->m_topic + "/Backlog";
    char *topics[] = {command.data(), backlog.data()};
    mosquitto_subscribe_multiple(client, nullptr, standIn->m_firmware == Firmware::Tasmota ? 2 : 1,
                                 topics, kQos, 0, nullptr);
    if (standIn->m_firmware != Firmware::Plain) {
        const std::string online = standIn->presence(true);
        mosquitto_publish(client, nullptr, standIn->presenceTopic().c_str(), int(online.size()),
                          online.data(), kQos, true);
    }
    standIn->reportRestored();
}

void StandIn::reportRestored()
{
    std::lock_guard lock(m_mutex);
    // The exchange empties m_restoring, so that a later reconnect does not report again.
    if (const std::optional<bool> restoring = std::exchange(m_restoring, std::nullopt)) {
        // Powered up in it, and telling it as a change from off: a Shelly tells only changes.
        m_on = !*restoring;
        // After restart(false), m_on is first true, so switchTo(false) sees a change and a Shelly
        // reports output false.
        switchTo(*restoring);
    }
}

// After a connect this comes on the same thread as onConnect() and later than it, so the online
// word has been handed to the library by the time m_ready is true.
void StandIn::onSubscribe(mosquitto *, void *self, int, int, const int *)
{
    auto *standIn = static_cast<StandIn *>(self);
    std::lock_guard lock(standIn->m_mutex);
    standIn->m_ready = true;
}

void StandIn::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *standIn = static_cast<StandIn *>(self);
    const QByteArray payload(static_cast<const char *>(message->payload), message->payloadlen);
    std::optional<bool> on;
    switch (standIn->m_firmware) {
    case Firmware::Tasmota:
        if (QByteArray(message->topic).endsWith("/Backlog")) {
            // "PulseTime 130; Power ON": each command in turn.
            for (const QByteArray &command : payload.split(';')) {
                // simplified() drops the blank after the semicolon, so " Power ON" gives the two
                // words Power and ON.
                const QList<QByteArray> words = command.simplified().split(' ');
                if (words.size() != 2)
                    continue;
                if (words[0].compare("PulseTime", Qt::CaseInsensitive) == 0) {
                    // Locked for the append alone and released again, since the mutex is not
                    // recursive and is locked anew below.
                    std::lock_guard lock(standIn->m_mutex);
                    if (!standIn->m_away)
                        standIn->m_pulseTimes.append(words[1].toInt());
                } else if (words[0].compare("Power", Qt::CaseInsensitive) == 0) {
                    on = words[1].compare("ON", Qt::CaseInsensitive) == 0;
                }
            }
        } else if (payload.compare("ON", Qt::CaseInsensitive) == 0) {
            on = true;
        } else if (payload.compare("OFF", Qt::CaseInsensitive) == 0) {
            on = false;
        }
        break;
    case Firmware::Shelly: {
        const QJsonObject call = QJsonDocument::fromJson(payload).object();
        const QJsonObject params = call.value("params").toObject();
        if (call.value("method") == "Switch.Set" && params.value("on").isBool())
            on = params.value("on").toBool();
        break;
    }
    case Firmware::Zigbee2mqtt: {
        const QString state = QJsonDocument::fromJson(payload).object().value("state").toString();
        if (state == "ON" || state == "OFF")
            on = state == "ON";
        break;
    }
    case Firmware::Plain:
        if (payload == "1" || payload == "0")
            on = payload == "1";
        break;
    }
    std::lock_guard lock(standIn->m_mutex);
    if (!on || standIn->m_away)
        return;
    standIn->m_commands.append(*on);
    if (!standIn->m_silent)
        standIn->switchTo(*on);
}

void StandIn::onPublish(mosquitto *, void *self, int mid)
{
    auto *standIn = static_cast<StandIn *>(self);
    std::lock_guard lock(standIn->m_mutex);
    // Presence messages are acknowledged here too, but their ids are not in the list. Removing an
    // id keeps it from being counted again when the library reuses it, ids being 16 bits wide.
    if (standIn->m_reportIds.removeOne(mid))
        ++standIn->m_reportsAcknowledged;
}
