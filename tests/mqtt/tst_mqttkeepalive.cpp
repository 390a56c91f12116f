// A link with nothing to do keeps its connection: its network thread waits for the keep-alive
// rather than for a moment of its own, and the ping still goes out in time.
#include "brokerfixture.h"
#include "linklog.h"
#include "linkparts.h"
#include "mqttlink.h"
#include "mqtttexts.h"
#include "testmain.h"

#include <QTest>

using namespace std::chrono_literals;

class TestMqttKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void anIdleConnectionOutlivesThreeKeepAlives()
    {
        BrokerFixture mqtt;
        QVERIFY(mqtt.startBroker());
        const LinkLog log;
        builtin::MqttLinkOptions options;
        // The shortest libmosquitto allows. The broker drops a client it has heard nothing from
        // for one and a half keep-alives: 7.5 s.
        options.timings.keepAliveSeconds = 5;
        options.log = log.sink();
        const builtin::MqttLink link(localBroker(mqtt.m_port, 0ms), {tasmotaPlug("Pump", "pump")},
                                     options);
        const QString connected = QString::fromStdString(mqtt::texts::labelled(
            "MQTT", mqtt::texts::connected("127.0.0.1:" + std::to_string(mqtt.m_port))));
        QTRY_VERIFY2(log.lines().contains(connected), qPrintable(log.text()));

        QTest::qWait(17000);
        QCOMPARE(log.lines(), QStringList{connected});
        QVERIFY2(!mqtt.m_broker->log().contains("exceeded timeout"),
                 qPrintable(mqtt.m_broker->log()));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttKeepAlive)
#include "tst_mqttkeepalive.moc"
