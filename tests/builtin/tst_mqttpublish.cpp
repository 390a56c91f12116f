// The MQTT link writes a command to the socket on the thread that gives it, at once: its network
// thread only reads, keeps the connection alive and reconnects, and a command never waits for it.
#include "brokerfixture.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
#include "testmain.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {

using Message = TestSubscriber::Message;

// Where the network thread is held before it next waits for the broker's traffic.
class NetworkGate
{
public:
    std::function<void()> hook()
    {
        return [state = m_state] {
            std::unique_lock lock(state->mutex);
            ++state->holding;
            state->changed.notify_all();
            state->changed.wait(lock, [&state] { return !state->closed; });
            --state->holding;
        };
    }

    void close()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
    }

    void open()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = false;
        m_state->changed.notify_all();
    }

    bool holding() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->holding > 0;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
        int holding = 0;
    };
    // Shared with the hook, which the network thread may still call as the link ends.
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

class TestMqttPublish : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareBroker();
        const QByteArray tls = tlsListener(&m_tlsPort);
        QVERIFY(startPreparedBroker("brisolva-publish-subscriber", tls));
    }

    void init() { m_subscriber->clear(); }

    void cleanupTestCase() { endBroker(); }

    void theBrokerHasTheCommandWhileTheNetworkThreadIsHeld_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void theBrokerHasTheCommandWhileTheNetworkThreadIsHeld()
    {
        QFETCH(bool, tls);
        builtin::BrokerSettings broker = localBroker(tls ? m_tlsPort : m_port, 0ms);
        if (tls)
            broker.cafile = QFile::encodeName(brokerPath("ca.crt")).toStdString();
        const LinkLog log;
        NetworkGate gate;
        builtin::MqttLinkOptions options;
        options.log = log.sink();
        options.timings.longestLoopWait = 10ms;
        options.beforeNetworkWait = gate.hook();
        builtin::MqttLink link(broker, {tasmotaPlug("Pump", "pump")}, options);
        // Before the link ends, also when the test fails.
        const auto letGo = qScopeGuard([&gate] { gate.open(); });
        QTRY_VERIFY2(log.contains(connectedLine()), qPrintable(log.text()));

        gate.close();
        QTRY_VERIFY(gate.holding());
        link.request(0, true);
        link.request(0, false);
        const QList<Message> sent{{"cmnd/pump/POWER", "ON"}, {"cmnd/pump/POWER", "OFF"}};
        QTRY_COMPARE(m_subscriber->messages(), sent);
        QVERIFY(gate.holding());

        gate.open();
        QTRY_VERIFY(!gate.holding());
        QVERIFY2(!log.contains("kan inte skicka"), qPrintable(log.text()));
    }

    // The caller's write fails on a connection the broker has just closed. That is the network
    // thread's to tell, as the lost connection, and the command is owed for the next one.
    void aCommandGivenAsTheBrokerGoesIsToldOnlyAsTheLostConnection()
    {
        BrokerFixture own;
        QVERIFY(own.startBroker(Memory::KeepsAll, "brisolva-publish-restart-subscriber"));
        const quint16 port = own.m_port;
        TestBroker &broker = *own.m_broker;
        const TestSubscriber &subscriber = *own.m_subscriber;
        const LinkLog log;
        NetworkGate gate;
        builtin::MqttLinkOptions options;
        options.log = log.sink();
        options.timings.firstRetry = 50ms;
        options.timings.longestLoopWait = 10ms;
        options.beforeNetworkWait = gate.hook();
        builtin::MqttLink link(localBroker(port, 0ms), {tasmotaPlug("Pump", "pump")}, options);
        const auto letGo = qScopeGuard([&gate] { gate.open(); });
        QTRY_VERIFY2(log.contains(connectedLine()), qPrintable(log.text()));

        gate.close();
        QTRY_VERIFY(gate.holding());
        broker.stop();
        // The first write is taken and answered with a reset, the next ones fail.
        link.request(0, true);
        link.request(0, false);
        link.request(0, true);
        gate.open();
        QTRY_VERIFY2(log.contains(lostLine("127.0.0.1:" + std::to_string(port))),
                     qPrintable(log.text()));
        QVERIFY(broker.start(own.brokerSettings()));

        const QList<Message> latest{{"cmnd/pump/POWER", "ON"}};
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(), latest, 10000);
        QVERIFY2(!log.contains("kan inte skicka"), qPrintable(log.text()));
    }

private:
    quint16 m_tlsPort = 0;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttPublish)
#include "tst_mqttpublish.moc"
