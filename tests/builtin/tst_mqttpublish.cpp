// The MQTT link writes a command to the socket on the thread that gives it, at once: its network
// thread only reads, keeps the connection alive and reconnects, and a command never waits for it.
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
#include "testbroker.h"
#include "testcertificates.h"
#include "testmain.h"
#include "testsubscriber.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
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

class TestMqttPublish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeTestCertificates(m_dir.path()));
        m_plainPort = TestBroker::freePort();
        do
            m_tlsPort = TestBroker::freePort();
        while (m_tlsPort == m_plainPort);
        m_broker = std::make_unique<TestBroker>(m_dir.path());
        QVERIFY(m_broker->start("per_listener_settings true\npersistence false\n"
                                "listener " +
                                QByteArray::number(m_plainPort) +
                                " 127.0.0.1\nallow_anonymous true\n"
                                "listener " +
                                QByteArray::number(m_tlsPort) +
                                " 127.0.0.1\nallow_anonymous true\n"
                                "cafile " +
                                QFile::encodeName(m_dir.filePath("ca.crt")) + "\ncertfile " +
                                QFile::encodeName(m_dir.filePath("server.crt")) + "\nkeyfile " +
                                QFile::encodeName(m_dir.filePath("server.key")) + "\n"));
        m_subscriber = std::make_unique<TestSubscriber>(m_plainPort, "brisolva-publish-subscriber");
        QTRY_VERIFY(m_subscriber->subscribed());
    }

    void init() { m_subscriber->clear(); }

    void cleanupTestCase()
    {
        m_subscriber.reset();
        m_broker.reset();
    }

    void theBrokerHasTheCommandWhileTheNetworkThreadIsHeld_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void theBrokerHasTheCommandWhileTheNetworkThreadIsHeld()
    {
        QFETCH(bool, tls);
        builtin::BrokerSettings broker = localBroker(tls ? m_tlsPort : m_plainPort, 0ms);
        if (tls)
            broker.cafile = QFile::encodeName(m_dir.filePath("ca.crt")).toStdString();
        const LinkLog log;
        NetworkGate gate;
        builtin::MqttLinkOptions options;
        options.log = log.sink();
        options.timings.longestLoopWait = 10ms;
        options.beforeNetworkWait = gate.hook();
        builtin::MqttLink link(broker, {tasmotaPlug("Pump", "pump")}, options);
        // Before the link ends, also when the test fails.
        const auto letGo = qScopeGuard([&gate] { gate.open(); });
        QTRY_VERIFY2(log.contains("MQTT: ansluten till"), qPrintable(log.text()));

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
        const QTemporaryDir dir;
        const quint16 port = TestBroker::freePort();
        TestBroker broker(dir.path());
        QVERIFY(broker.start(TestBroker::persistentSettings(port, dir.path())));
        const TestSubscriber subscriber(port, "brisolva-publish-restart-subscriber");
        QTRY_VERIFY(subscriber.subscribed());
        const LinkLog log;
        NetworkGate gate;
        builtin::MqttLinkOptions options;
        options.log = log.sink();
        options.timings.firstRetry = 50ms;
        options.timings.longestLoopWait = 10ms;
        options.beforeNetworkWait = gate.hook();
        builtin::MqttLink link(localBroker(port, 0ms), {tasmotaPlug("Pump", "pump")}, options);
        const auto letGo = qScopeGuard([&gate] { gate.open(); });
        QTRY_VERIFY2(log.contains("MQTT: ansluten till"), qPrintable(log.text()));

        gate.close();
        QTRY_VERIFY(gate.holding());
        broker.stop();
        // The first write is taken and answered with a reset, the next ones fail.
        link.request(0, true);
        link.request(0, false);
        link.request(0, true);
        gate.open();
        QTRY_VERIFY2(log.contains("MQTT: förbindelsen med"), qPrintable(log.text()));
        QVERIFY(broker.start(TestBroker::persistentSettings(port, dir.path())));

        const QList<Message> latest{{"cmnd/pump/POWER", "ON"}};
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.messages(), latest, 10000);
        QVERIFY2(!log.contains("kan inte skicka"), qPrintable(log.text()));
    }

private:
    QTemporaryDir m_dir;
    quint16 m_plainPort = 0;
    quint16 m_tlsPort = 0;
    std::unique_ptr<TestBroker> m_broker;
    std::unique_ptr<TestSubscriber> m_subscriber;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttPublish)
#include "tst_mqttpublish.moc"
