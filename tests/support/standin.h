#pragma once

#include <QList>
#include <QString>

#include <mutex>
#include <optional>
#include <string>

struct mosquitto;
struct mosquitto_message;

// A device on the test's broker that behaves as its firmware does: it switches on the commands
// it gets and reports its state on its own topics and its presence on the network. It can also
// stay silent, drop off the network and come back, and have its button pressed.
class StandIn
{
public:
    enum class Firmware
    {
        Tasmota,     // cmnd/T/POWER; stat/T/RESULT and stat/T/POWER; will on tele/T/LWT
        Shelly,      // T/rpc; T/events/rpc and T/status/switch:0 on a change; will on T/online
        Zigbee2mqtt, // zigbee2mqtt/T/set; zigbee2mqtt/T; the bridge's zigbee2mqtt/T/availability
        Plain,       // T/set "1"/"0"; T/state "1"/"0"; no presence
    };

    // Connects and reports itself online, switched off.
    StandIn(Firmware firmware, quint16 port, const QString &topic);
    ~StandIn();
    Q_DISABLE_COPY_MOVE(StandIn)

    // Subscribed, and its presence told: commands sent from now on reach it.
    bool ready() const;
    // Gets commands but neither switches nor reports.
    void setSilent(bool silent);
    // Gone from the network: the broker tells the others it is offline (its will, or for
    // Zigbee2MQTT the bridge's word); commands the broker handles after that word never reach
    // it, also once it is back.
    void dropOff();
    void comeBack();
    // Gone and back, as a plug restarted (its power cut): it is back switched as given, as a
    // firmware that restores its last state at power-on, and reports that state once it has
    // told that it is online.
    void restart(bool on);
    // Its button: switches over and reports as on a command.
    void press();

    bool isOn() const;
    // Every command it got while on the network, in order.
    QList<bool> commands() const;
    // Tasmota: every PulseTime it was given in a Backlog, in order.
    QList<int> pulseTimes() const;
    // Reports of its state the broker has acknowledged.
    int reportsAcknowledged() const;

private:
    void connect();
    void disconnect(bool withWill);
    void switchTo(bool on);
    void reportRestored();
    void publish(const std::string &topic, const std::string &payload, bool retain, bool report);
    std::string commandTopic() const;
    std::string presenceTopic() const;
    std::string presence(bool online) const;

    static void onConnect(mosquitto *client, void *self, int result);
    static void onSubscribe(mosquitto *client, void *self, int mid, int count, const int *qos);
    static void onMessage(mosquitto *client, void *self, const mosquitto_message *message);
    static void onPublish(mosquitto *client, void *self, int mid);

    const Firmware m_firmware;
    const quint16 m_port;
    const std::string m_topic;

    mutable std::mutex m_mutex;
    mosquitto *m_client = nullptr;
    bool m_ready = false;
    bool m_away = false;
    bool m_silent = false;
    bool m_on = false;
    std::optional<bool> m_restoring; // the state it is back in, reported once it is
    QList<bool> m_commands;
    QList<int> m_pulseTimes;
    QList<int> m_reportIds;
    int m_reportsAcknowledged = 0;
};
