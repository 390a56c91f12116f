// The MQTT link's back-off between failed connections, on a clock the test moves by hand.
#include "brokerfixture.h"
#include "fakelinkclock.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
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
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttBackOff)
#include "tst_mqttbackoff.moc"
