#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <mutex>

struct mosquitto;

// A real MQTT client on the test's side that records every message published on a broker. Its
// session outlives a broker restart when the broker keeps state, so that what is published
// before it is back is kept for it.
class TestSubscriber
{
public:
    struct Message
    {
        QString topic;
        QByteArray payload;
        int qos = 1;
        bool retain = false;

        friend bool operator==(const Message &, const Message &) = default;
    };

    TestSubscriber(quint16 port, const QString &clientId, const QString &username = {},
                   const QString &password = {});
    ~TestSubscriber();
    Q_DISABLE_COPY_MOVE(TestSubscriber)

    bool subscribed() const;
    QList<Message> messages() const;
    // The payloads seen on topic, in order.
    QList<QByteArray> payloads(const QString &topic) const;
    bool received(const QString &topic, const QByteArray &payload) const
    {
        return payloads(topic).contains(payload);
    }
    void clear();
    // QoS 1 unless told, as another client on the broker would.
    void publish(const QString &topic, const QByteArray &payload, bool retain = false, int qos = 1);

private:
    static void onConnect(mosquitto *client, void *self, int result);
    static void onSubscribe(mosquitto *client, void *self, int mid, int count, const int *qos);
    static void onMessage(mosquitto *client, void *self, const struct mosquitto_message *message);

    mosquitto *m_client = nullptr;
    mutable std::mutex m_mutex;
    bool m_subscribed = false;
    QList<Message> m_messages;
};

char *toString(const TestSubscriber::Message &message);
