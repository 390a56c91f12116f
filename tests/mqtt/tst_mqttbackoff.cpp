// The MQTT link's back-off between failed connections, on a clock the test moves by hand.
#include "brokerfixture.h"
#include "fakelinkclock.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
#include "mqtttexts.h"
#include "testmain.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;

class TestMqttBackOff : public QObject
{
    Q_OBJECT

private slots:
    void doublesFromOneUpToSixtySecondsAndStartsOverAfterAConnection()
    {
        // Its port is taken before the broker listens on it.
        BrokerFixture mqtt;
        mqtt.prepareBroker();
        const quint16 port = mqtt.m_port;
        const auto clock = std::make_shared<FakeLinkClock>();
        const LinkLog log;
        builtin::MqttLinkOptions options;
        options.clock = clock;
        options.log = log.sink();
        builtin::MqttLink link(localBroker(port, 0ms), {tasmotaPlug("Pump", "pump")}, options);
        link.request(0, true);

        const auto waited = [&clock](std::size_t attempt) {
            return qint64(clock->waits().at(attempt).count());
        };
        const std::chrono::milliseconds expected[] = {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s};
        std::size_t attempt = 0;
        for (const std::chrono::milliseconds wait : expected) {
            QTRY_COMPARE(clock->waits().size(), attempt + 1);
            QCOMPARE(waited(attempt), qint64(wait.count()));
            // Not a moment sooner: a retry would start a wait of its own.
            clock->advance(wait - 1ms);
            QTest::qWait(20);
            QCOMPARE(clock->waits().size(), attempt + 1);
            clock->advance(1ms);
            ++attempt;
        }
        QTRY_COMPARE(clock->waits().size(), attempt + 1);
        QCOMPARE(waited(attempt), qint64(60'000));
        QVERIFY2(log.contains("MQTT: kan inte ansluta till 127.0.0.1:" + QString::number(port)),
                 qPrintable(log.text()));

        QVERIFY(mqtt.startPreparedBroker("brisolva-backoff-subscriber"));
        clock->advance(60s);
        const QList<TestSubscriber::Message> pumpOn{{"cmnd/pump/POWER", "ON"}};
        QTRY_COMPARE(mqtt.m_subscriber->messages(), pumpOn);

        mqtt.m_broker->stop();
        QTRY_COMPARE(clock->waits().size(), attempt + 2);
        QCOMPARE(waited(attempt + 1), qint64(1000));
    }

    // A broker never reached is a problem for the window at once; one lost only once it stays
    // lost past the bound, so that a broker's restart is no alarm. Each is told once until it
    // changes, and the connection once it is back.
    void tellsABrokerOutOfReachAsAProblemOnce()
    {
        const QTemporaryDir dir;
        const quint16 port = TestBroker::freePort();
        const QString address = "127.0.0.1:" + QString::number(port);
        const auto clock = std::make_shared<FakeLinkClock>();
        const LinkLog log;
        const LinkLog problems;
        builtin::MqttLinkOptions options;
        options.clock = clock;
        options.log = log.sink();
        options.problem = [sink = problems.sink()](const std::string &text) {
            sink(builtin::LineKind::Warning, text);
        };
        builtin::MqttLink link(localBroker(port, 0ms), {tasmotaPlug("Pump", "pump")}, options);

        const QString unreachable = "MQTT: kan inte ansluta till " + address + ": ";
        QTRY_COMPARE(problems.lines().size(), 1);
        QVERIFY2(problems.lines().first().startsWith(unreachable), qPrintable(problems.text()));
        QVERIFY(problems.lines().first().endsWith("; försöker igen"));
        for (const std::chrono::milliseconds wait : {1s, 2s, 4s}) {
            const std::size_t attempts = clock->waits().size();
            clock->advance(wait);
            QTRY_COMPARE(clock->waits().size(), attempts + 1);
        }
        QCOMPARE(problems.lines().size(), 1);

        TestBroker broker(dir.path());
        QVERIFY(broker.start("listener " + QByteArray::number(port) +
                             " 127.0.0.1\nallow_anonymous true\npersistence false\n"));
        clock->advance(8s);
        QTRY_COMPARE(problems.lines().size(), 2);
        QCOMPARE(problems.lines().at(1),
                 QString::fromStdString(mqtt::texts::labelled(
                     "MQTT", mqtt::texts::connectedAgain(address.toStdString()))));

        // Lost, and back within the bound: the log tells it, the window need not.
        const std::size_t beforeLoss = clock->waits().size();
        broker.stop();
        QTRY_COMPARE(clock->waits().size(), beforeLoss + 1);
        QVERIFY(broker.start("listener " + QByteArray::number(port) +
                             " 127.0.0.1\nallow_anonymous true\npersistence false\n"));
        clock->advance(1s);
        QTRY_VERIFY(log.lines().filter("MQTT: ansluten till").size() == 2);
        QCOMPARE(problems.lines().size(), 2);

        // Lost for good: told once the bound has passed, and only then.
        const std::size_t beforeSecondLoss = clock->waits().size();
        broker.stop();
        QTRY_COMPARE(clock->waits().size(), beforeSecondLoss + 1);
        for (const std::chrono::milliseconds wait : {1s, 2s, 4s, 8s}) {
            const std::size_t attempts = clock->waits().size();
            clock->advance(wait);
            QTRY_COMPARE(clock->waits().size(), attempts + 1);
        }
        QCOMPARE(problems.lines().size(), 2);
        for (const std::chrono::milliseconds wait : {16s, 32s, 60s}) {
            const std::size_t attempts = clock->waits().size();
            clock->advance(wait);
            QTRY_COMPARE(clock->waits().size(), attempts + 1);
        }
        QCOMPARE(problems.lines().size(), 3);
        QVERIFY2(problems.lines().at(2).startsWith("MQTT: förbindelsen med " + address +
                                                   " har varit bruten i mer än 30 s; kan inte "
                                                   "ansluta till " +
                                                   address + ": "),
                 qPrintable(problems.text()));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttBackOff)
#include "tst_mqttbackoff.moc"
