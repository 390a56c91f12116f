// The MQTT link at exit: it tries to deliver what it still owes for the whole exit wait,
// reconnecting at once, names each device whose off did not get through, and ends in time
// whatever the network and the name server do.
#include "brokerfixture.h"
#include "builtintexts.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
#include "probe.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>

#include <dlfcn.h>
#include <netdb.h>

using namespace std::chrono_literals;

namespace {

namespace texts = builtin::texts;

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

const QString kStillOn = t(texts::mayStillBeOn());

using Message = TestSubscriber::Message;

// A name whose lookup hangs until the test lets it go, as with a name server that never answers.
// Let go, it finds the loopback address, where the test's broker listens.
constexpr const char *kSilentName = "tyst-namnserver.test";

struct SilentResolver
{
    std::mutex mutex;
    std::condition_variable changed;
    int waiting = 0;
    int returned = 0;
    bool released = false;

    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

SilentResolver g_resolver;

// Ends the link on a thread of its own, so that the test can watch how long that takes.
std::future<void> endInTheBackground(std::unique_ptr<builtin::MqttLink> &link)
{
    return std::async(std::launch::async, [ended = std::move(link)]() mutable { ended.reset(); });
}

bool isReady(const std::future<void> &future)
{
    return future.wait_for(0s) == std::future_status::ready;
}

} // namespace

// The test's own getaddrinfo comes before the C library's, also for libmosquitto.
extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints,
                           addrinfo **result)
{
    using Lookup = int (*)(const char *, const char *, const addrinfo *, addrinfo **);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && std::strcmp(node, kSilentName) == 0) {
        std::unique_lock lock(g_resolver.mutex);
        ++g_resolver.waiting;
        g_resolver.changed.notify_all();
        g_resolver.changed.wait(lock, [] { return g_resolver.released; });
        ++g_resolver.returned;
        node = "127.0.0.1";
    }
    return next(node, service, hints, result);
}

class TestMqttExit : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(startBroker(Memory::KeepsAll, "brisolva-exit-subscriber")); }

    void init()
    {
        if (!m_broker->running())
            QVERIFY(m_broker->start(brokerSettings()));
        m_subscriber->clear();
    }

    void cleanupTestCase()
    {
        g_resolver.release();
        endBroker();
    }

    void waitsForTheBrokerToAcknowledgeACommandGivenJustBefore()
    {
        const LinkLog log;
        auto link = connectedLink(20s, log);
        m_broker->freeze();
        link->request(0, false);
        const std::future<void> ended = endInTheBackground(link);
        QTest::qWait(300);
        QVERIFY2(!isReady(ended), "the link did not wait for the broker's acknowledgement");

        m_broker->thaw();
        QTRY_VERIFY_WITH_TIMEOUT(isReady(ended), 10000);
        const QList<Message> pumpOff{{"cmnd/pump/POWER", "OFF"}};
        QTRY_COMPARE(m_subscriber->messages(), pumpOff);
        QVERIFY2(!log.contains(kStillOn), qPrintable(log.text()));
    }

    void deliversAnOffOwedWhileTheBrokerWasAway_data()
    {
        QTest::addColumn<bool>("backBeforeTheExit");
        QTest::newRow("broker back during the exit wait") << false;
        QTest::newRow("broker back during the back-off") << true;
    }

    void deliversAnOffOwedWhileTheBrokerWasAway()
    {
        QFETCH(bool, backBeforeTheExit);
        const LinkLog log;
        // The first retry is far beyond the test: only the exit can make the link try again.
        builtin::MqttTimings timings;
        timings.firstRetry = 1h;
        auto link = connectedLink(20s, log, timings);
        m_broker->stop();
        QTRY_VERIFY2(log.contains(lostLine("127.0.0.1:" + std::to_string(m_port))),
                     qPrintable(log.text()));
        link->request(0, false);
        if (backBeforeTheExit)
            QVERIFY(m_broker->start(brokerSettings()));

        const std::future<void> ended = endInTheBackground(link);
        if (!backBeforeTheExit) {
            QTest::qWait(500);
            QVERIFY2(!isReady(ended), "the link gave up while the broker was away");
            QVERIFY(m_broker->start(brokerSettings()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(isReady(ended), 10000);
        const QList<Message> pumpOff{{"cmnd/pump/POWER", "OFF"}};
        QTRY_COMPARE_WITH_TIMEOUT(m_subscriber->messages(), pumpOff, 10000);
        QVERIFY2(!log.contains(kStillOn), qPrintable(log.text()));
    }

    // Each line advises failsafe_off only where the device's firmware has one.
    void namesEachDeviceWhoseOffDidNotGetThrough()
    {
        m_broker->stop();
        const LinkLog log;
        builtin::MqttCommand pump = tasmotaPlug("Akvariepump", "aquarium");
        pump.failsafeSupported = true;
        builtin::MqttCommand heater = tasmotaPlug("Värmare", "heater");
        heater.failsafeSupported = true;
        heater.failsafeSeconds = 120;
        auto link = std::make_unique<builtin::MqttLink>(
            localBroker(m_port, 300ms),
            std::vector{pump, tasmotaPlug("Fläkt", "fan"), tasmotaPlug("Växtlampa", "plants"),
                        heater},
            options(log));
        link->request(0, false);
        link->request(1, true);
        link->request(2, true);
        link->request(2, false);
        link->request(3, false);
        QElapsedTimer timer;
        timer.start();
        link.reset();

        QVERIFY2(timer.elapsed() >= 300, "the link did not try for the whole exit wait");
        const QStringList told = log.lines().filter(kStillOn);
        const auto notThrough = [](const std::string &name, const std::string &advice) {
            return t(texts::offNotDelivered(name, texts::seconds("0,3"),
                                            texts::mayStillBeOn() + advice));
        };
        QCOMPARE(told,
                 QStringList(
                     {notThrough("Akvariepump", texts::failsafeWouldSwitchOff()),
                      notThrough("Växtlampa", ""),
                      notThrough("Värmare", texts::failsafeSwitchesOff(texts::seconds("120")))}));
    }

    // As the program ends: the library's static ends the link from exit(), and the process must
    // end soon after, neither waiting for the lookup nor crashing on the thread left in it.
    void theProcessEndsWhileTheNameLookupHangs()
    {
        const QTemporaryDir config;
        QVERIFY(!writeDevicesFile(config.path(), "[broker]\nhost = " + QByteArray(kSilentName) +
                                                     "\nport = " + QByteArray::number(m_port) +
                                                     "\nexit_wait = 1\n"
                                                     "[device Pump]\npreset = tasmota\n"
                                                     "topic = pump\nconfirm_within = 0\n")
                     .isEmpty());
        Probe probe(config.path(), {}, {}, QStringLiteral(SILENT_RESOLVER));
        QCOMPARE(probe.list().size(), 1);
        QCOMPARE(probe.turnOff(1).result, 1);

        QElapsedTimer timer;
        timer.start();
        const QString errors = probe.finish();
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(probe.endedCleanly(), qPrintable(errors));
        QVERIFY2(errors.contains(t(texts::offNotDelivered("Pump", texts::seconds("1"), ""))),
                 qPrintable(errors));
    }

    // Nothing is owed, so there is nothing to wait for, however long exit_wait is.
    void theProcessEndsAtOnceWithNothingOwedWhileTheNameLookupHangs()
    {
        const QTemporaryDir config;
        QVERIFY(!writeDevicesFile(config.path(), "[broker]\nhost = " + QByteArray(kSilentName) +
                                                     "\nport = " + QByteArray::number(m_port) +
                                                     "\nexit_wait = 20\n"
                                                     "[device Pump]\npreset = tasmota\n"
                                                     "topic = pump\nconfirm_within = 0\n")
                     .isEmpty());
        Probe probe(config.path(), {}, {}, QStringLiteral(SILENT_RESOLVER));
        QCOMPARE(probe.list().size(), 1);

        QElapsedTimer timer;
        timer.start();
        const QString errors = probe.finish();
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(probe.endedCleanly(), qPrintable(errors));
        QVERIFY2(!errors.contains(kStillOn), qPrintable(errors));
    }

    // Runs last: the link's thread stays behind in the hanging lookup until the test lets go.
    void endsInTimeWhileTheNameLookupHangs()
    {
        const LinkLog log;
        builtin::BrokerSettings broker = localBroker(m_port, 300ms);
        broker.host = kSilentName;
        auto link = std::make_unique<builtin::MqttLink>(
            broker, std::vector{tasmotaPlug("Pump", "pump")}, options(log));
        link->request(0, false);
        QTRY_VERIFY([] {
            std::lock_guard lock(g_resolver.mutex);
            return g_resolver.waiting == 1;
        }());

        const std::future<void> ended = endInTheBackground(link);
        const bool endedInTime = QTest::qWaitFor([&ended] { return isReady(ended); }, 5000);
        g_resolver.release();
        if (!endedInTime)
            ended.wait();
        QVERIFY2(endedInTime, "the exit waited for the name server");
        QVERIFY2(log.contains(t(texts::offNotDelivered("Pump", texts::seconds("0,3"), ""))),
                 qPrintable(log.text()));

        // The thread left behind does nothing more once the lookup returns, though a broker
        // now answers at the address found.
        QTRY_VERIFY([] {
            std::lock_guard lock(g_resolver.mutex);
            return g_resolver.returned == 1;
        }());
        const QStringList toldBefore = log.lines();
        QTest::qWait(500);
        QCOMPARE(m_subscriber->messages(), QList<Message>());
        QCOMPARE(log.lines(), toldBefore);
    }

private:
    builtin::MqttLinkOptions options(const LinkLog &log, builtin::MqttTimings timings = {}) const
    {
        builtin::MqttLinkOptions options;
        options.timings = timings;
        options.log = log.sink();
        return options;
    }

    std::unique_ptr<builtin::MqttLink> connectedLink(std::chrono::milliseconds exitWait,
                                                     const LinkLog &log,
                                                     builtin::MqttTimings timings = {})
    {
        auto link = std::make_unique<builtin::MqttLink>(localBroker(m_port, exitWait),
                                                        std::vector{tasmotaPlug("Pump", "pump")},
                                                        options(log, timings));
        const auto connected = [&log] { return log.contains(connectedLine()); };
        if (!QTest::qWaitFor(connected, 10000))
            qWarning("the link did not connect: %s", qPrintable(log.text()));
        return link;
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttExit)
#include "tst_mqttexit.moc"
