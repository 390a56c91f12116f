/*
 * Runs a live MQTT client beside a test and collects what the broker delivers. The constructor
 * connects and starts mosquitto's network thread; onConnect then subscribes, onSubscribe records
 * that the subscription stands, and onMessage stores what arrives. These callbacks run on that
 * thread while the test calls the getters on its own, so m_subscribed and m_messages are read and
 * written under m_mutex.
 */
#include "testsubscriber.h"

#include <QTest>

#include <mosquitto.h>
#include <mqtt_protocol.h>

TestSubscriber::TestSubscriber(quint16 port, const QString &clientId, const QString &username,
                               const QString &password)
{
    // A function-local static, so the library is initialised once per process however many
    // subscribers a test makes.
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
    // The false asks the broker to keep the session under this client id; `this` comes back to the
    // callbacks as their self argument.
    m_client = mosquitto_new(clientId.toUtf8().constData(), false, this);
    if (!m_client)
        qFatal("mosquitto_new failed");
    // MQTT 5, so that the broker passes the retain flag on as published.
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (!username.isEmpty()) {
        mosquitto_username_pw_set(m_client, username.toUtf8().constData(),
                                  password.toUtf8().constData());
    }
    mosquitto_connect_callback_set(m_client, &TestSubscriber::onConnect);
    mosquitto_subscribe_callback_set(m_client, &TestSubscriber::onSubscribe);
    mosquitto_message_callback_set(m_client, &TestSubscriber::onMessage);
    // Retry every second without backing off, so a restarted broker is found again quickly.
    mosquitto_reconnect_delay_set(m_client, 1, 1, false);
    // An MQTT 5 session ends with its connection unless it is given a lifetime.
    mosquitto_property *lifetime = nullptr;
    // In seconds: the session survives an hour without a connection.
    mosquitto_property_add_int32(&lifetime, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 3600);
    const int connected =
        mosquitto_connect_bind_v5(m_client, "127.0.0.1", port, 60, nullptr, lifetime);
    // The list stays ours after the connect call, so it is freed before the result is looked at.
    mosquitto_property_free_all(&lifetime);
    if (connected != MOSQ_ERR_SUCCESS || mosquitto_loop_start(m_client) != MOSQ_ERR_SUCCESS)
        qFatal("test subscriber cannot connect to port %d", int(port));
}

TestSubscriber::~TestSubscriber()
{
    // The order matters: the disconnect lets the network thread end, the unforced stop waits for
    // it, and only then may the client go, since a callback could still be using it and this
    // object.
    mosquitto_disconnect(m_client);
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
}

bool TestSubscriber::subscribed() const
{
    std::lock_guard lock(m_mutex);
    return m_subscribed;
}

QList<TestSubscriber::Message> TestSubscriber::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QList<QByteArray> TestSubscriber::payloads(const QString &topic) const
{
    QList<QByteArray> found;
    std::lock_guard lock(m_mutex);
    for (const Message &message : m_messages) {
        if (message.topic == topic)
            found << message.payload;
    }
    return found;
}

void TestSubscriber::clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

void TestSubscriber::publish(const QString &topic, const QByteArray &payload, bool retain, int qos)
{
    // Success means that the library took the message, not that the broker has it.
    if (mosquitto_publish(m_client, nullptr, topic.toUtf8().constData(), int(payload.size()),
                          payload.constData(), qos, retain) != MOSQ_ERR_SUCCESS) {
        QTest::qFail("the test subscriber cannot publish", __FILE__, __LINE__);
    }
}

// Runs again after each reconnect, so the subscription is renewed then. QoS 1 is the ceiling: a
// message published with QoS 2 is recorded with 1.
void TestSubscriber::onConnect(mosquitto *client, void *, int result)
{
    if (result == 0)
        mosquitto_subscribe_v5(client, nullptr, "#", 1, MQTT_SUB_OPT_RETAIN_AS_PUBLISHED, nullptr);
}

void TestSubscriber::onSubscribe(mosquitto *, void *self, int, int, const int *)
{
    auto *subscriber = static_cast<TestSubscriber *>(self);
    std::lock_guard lock(subscriber->m_mutex);
    subscriber->m_subscribed = true;
}

// The library frees the message after the callback, so topic and payload are copied here.
void TestSubscriber::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *subscriber = static_cast<TestSubscriber *>(self);
    std::lock_guard lock(subscriber->m_mutex);
    subscriber->m_messages.append(
        {QString::fromUtf8(message->topic),
         QByteArray(static_cast<const char *>(message->payload), message->payloadlen), message->qos,
         message->retain});
}

// QCOMPARE finds this overload through the argument's namespace and frees the returned string.
// Example: "a/b 21 (QoS 1, retained)".
char *toString(const TestSubscriber::Message &message)
{
    return QTest::toString(QStringLiteral("%1 %2 (QoS %3%4)")
                               .arg(message.topic, QString::fromUtf8(message.payload))
                               .arg(message.qos)
                               .arg(message.retain ? ", retained" : ""));
}
