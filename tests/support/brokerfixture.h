#pragma once

#include "standin.h"
#include "testbroker.h"
#include "testsubscriber.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A mosquitto broker of the test's own on 127.0.0.1, on a free port, with its configuration and
// saved state in a folder of its own; the test's subscriber on it, which sees everything
// published there; and the stand-in plugs a test puts on it. A test class inherits it and starts
// it in init() or initTestCase(), or a test function holds one of its own. The plugs and the
// subscriber end before the broker, which ends with the fixture, or with the test process however
// that ends (TestBroker sees to that).
class BrokerFixture
{
public:
    enum class Memory
    {
        Forgets,  // a restarted broker has forgotten every session and retained message
        KeepsAll, // a restarted broker has them again, a test subscriber's session among them
    };

    BrokerFixture() = default;
    ~BrokerFixture() { endBroker(); }
    Q_DISABLE_COPY_MOVE(BrokerFixture)

    // A fresh folder, port and broker, started; with a subscriberId, the subscriber too, once it
    // has subscribed. False, with the test failed, when any of it fails.
    bool startBroker(Memory memory = Memory::Forgets, const QString &subscriberId = {})
    {
        prepareBroker(memory);
        return startPreparedBroker(subscriberId);
    }
    // The folder, port and broker, not started yet, for a test that adds listeners of its own.
    void prepareBroker(Memory memory = Memory::Forgets);
    // extraListeners: further listeners, each with its own settings (the broker is then told
    // per_listener_settings).
    bool startPreparedBroker(const QString &subscriberId, const QByteArray &extraListeners = {});
    // A new subscriber on the broker in place of the one before, once it has subscribed; false,
    // with the test failed, when it has not within 10 s.
    bool startSubscriber(const QString &clientId);
    // Plugs, subscriber, broker and folder, in that order.
    void endBroker();

    // What the broker was started with, for starting it again after m_broker->stop().
    QByteArray brokerSettings() const { return m_brokerSettings; }
    QString brokerPath(const QString &name) const;
    // A listener on another free port with TLS under the test CA (ca.crt in the broker's
    // folder), for extraListeners; the CA is made on the first call.
    QByteArray tlsListener(quint16 *port);

    // A plug of that firmware on the broker, once it has subscribed; null, with a warning, when
    // it has not within 10 s. It is kept until endBroker().
    StandIn *addPlug(StandIn::Firmware firmware, const QString &topic);

    // The [broker] section of a devices file for this broker, with the settings given after it.
    QByteArray brokerSection(const QByteArray &more = {}) const;

    std::unique_ptr<QTemporaryDir> m_brokerDir;
    quint16 m_port = 0;
    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<TestSubscriber> m_subscriber;
    std::vector<std::unique_ptr<StandIn>> m_plugs;

private:
    Memory m_memory = Memory::Forgets;
    QByteArray m_brokerSettings;
    bool m_certificates = false;
};
