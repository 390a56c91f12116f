#pragma once

#include "brokerfixture.h"
#include "testsubscriber.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>

// What Home Assistant's MQTT documentation requires of a device-based discovery payload: the
// device and origin mappings with their required keys, and for each component its platform, a
// unique_id and the options its platform's page marks required. Abbreviated keys are taken as
// the documentation's table spells them out. Empty: nothing missing.
QStringList discoveryProblems(const QJsonObject &payload);

// The payload with every abbreviated key written out, as Home Assistant reads it.
QJsonObject expandedDiscovery(const QJsonObject &payload);

// A scripted Home Assistant on a test broker: it records everything (retained flags as
// published), finds Brisolva's device discovery under its prefix, and sends what Home Assistant
// sends: its birth message and the commands of its entities.
class HomeAssistantStandIn
{
public:
    using Message = TestSubscriber::Message;

    HomeAssistantStandIn(quint16 port, const QString &clientId,
                         const QString &prefix = QStringLiteral("homeassistant"));

    bool ready() const { return m_client.subscribed(); }
    QList<Message> messages() const { return m_client.messages(); }
    void clear() { m_client.clear(); }

    // The latest device discovery payload on <prefix>/device/+/config, written out; none yet.
    std::optional<QJsonObject> discovery() const;
    QString discoveryTopic() const;
    // The latest message on a topic; none yet.
    std::optional<Message> latest(const QString &topic) const;
    QByteArray payload(const QString &topic) const;
    // Every payload on a topic, in order.
    QList<QByteArray> payloads(const QString &topic) const { return m_client.payloads(topic); }
    int count(const QString &topic) const { return int(payloads(topic).size()); }
    // Every state topic the discovery names, and the availability; not the events', which are
    // sent once each, nor those of the last switching, which come with the first one.
    QStringList stateTopics() const;
    // Every message on a topic, in order.
    QList<Message> messagesOn(const QString &topic) const
    {
        QList<Message> on;
        for (const Message &message : messages()) {
            if (message.topic == topic)
                on << message;
        }
        return on;
    }
    // A component's option, e.g. ("channel1_minute", "command_topic").
    QString option(const QString &component, const QString &key) const;

    void sendBirth() { m_client.publish(m_prefix + QStringLiteral("/status"), "online"); }
    void send(const QString &topic, const QByteArray &payload, bool retain = false)
    {
        m_client.publish(topic, payload, retain);
    }

private:
    QString m_prefix;
    TestSubscriber m_client;
};

// A broker of the test's own with the scripted Home Assistant on it, for a test class to inherit.
class HomeAssistantFixture : public BrokerFixture
{
public:
    // The broker, and Home Assistant on it once it has subscribed; false, with the test failed,
    // otherwise.
    bool startHomeAssistant()
    {
        if (!startBroker())
            return false;
        m_standIn = std::make_unique<HomeAssistantStandIn>(m_port, "home-assistant");
        return QTest::qWaitFor([this] { return m_standIn->ready(); }, 10000);
    }
    void endHomeAssistant()
    {
        m_standIn.reset();
        endBroker();
    }

    std::unique_ptr<HomeAssistantStandIn> m_standIn;
};
