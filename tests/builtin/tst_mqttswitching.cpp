// The built-in library switching devices on a real mosquitto broker, seen by a real subscriber.
#include "brokerfixture.h"
#include "builtintexts.h"
#include "probe.h"
#include "testmain.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

using Message = TestSubscriber::Message;

const QByteArray kShellyOn =
    R"({"id":1,"src":"brisolva","method":"Switch.Set","params":{"id":0,"on":true}})";
const QByteArray kShellyOff =
    R"({"id":1,"src":"brisolva","method":"Switch.Set","params":{"id":0,"on":false}})";

// Far above the microseconds a switching takes, far below any wait for the network.
constexpr qint64 kQuickNs = 50'000'000;
// Well past the library's first retries after the broker has been away; a failing QTRY waits
// twice as long again, and the whole test must stay under ctest's limit.
constexpr int kReconnectTimeoutMs = 15000;

} // namespace

class TestMqttSwitching : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The broker keeps its state over a restart, and with it the subscriber's session, so
        // that what the library sends before the subscriber is back is kept for it.
        QVERIFY(startBroker(Memory::KeepsAll, "brisolva-test-subscriber"));

        // No device answers here: what is published is all that is checked.
        const QByteArray devices = brokerSection(
            "[device Akvariepump]\nid = 7\npreset = tasmota\ntopic = aquarium\nconfirm_within = 0\n"
            "[device Fläkt]\ncommand_topic = home/fan/set\n"
            "payload_on = 1\npayload_off = 0\n"
            "[device Pump]\npreset = shelly\ntopic = shellyplus1-a8032ab1\nconfirm_within = 0\n"
            "[device Värmepump]\npreset = shelly\ntopic = shellyplus1-b1\n"
            "failsafe_off = 120\nconfirm_within = 0\n"
            "[device Växthusbelysning]\npreset = zigbee2mqtt\n"
            "topic = greenhouse lights\nconfirm_within = 0\n"
            "[device Ölkyl]\npreset = zigbee2mqtt\ntopic = beer-fridge\n"
            "failsafe_off = 90\nconfirm_within = 0\n"
            "[device Lampa på altanen]\npreset = simulated\n");
        QVERIFY(!writeDevicesFile(configHome(), devices).isEmpty());
        m_probe = std::make_unique<Probe>(configHome());
    }

    void init() { m_subscriber->clear(); }

    void cleanupTestCase()
    {
        m_probe.reset();
        endBroker();
    }

    void listsTheConfiguredNames()
    {
        const QList<DeviceEntry> expected{{7, "Akvariepump"},
                                          {1, "Fläkt"},
                                          {2, "Pump"},
                                          {3, "Värmepump", 120},
                                          {4, "Växthusbelysning"},
                                          {5, "Ölkyl", 90},
                                          {6, "Lampa på altanen"}};
        QCOMPARE(m_probe->list(), expected);
    }

    void publishesTheTopicAndPayloadOfEachPreset_data()
    {
        QTest::addColumn<qint32>("id");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("tasmota on") << 7 << true << "cmnd/aquarium/POWER" << QByteArray("ON");
        QTest::newRow("tasmota off") << 7 << false << "cmnd/aquarium/POWER" << QByteArray("OFF");
        QTest::newRow("command_topic on") << 1 << true << "home/fan/set" << QByteArray("1");
        QTest::newRow("command_topic off") << 1 << false << "home/fan/set" << QByteArray("0");
        QTest::newRow("shelly on") << 2 << true << "shellyplus1-a8032ab1/rpc" << kShellyOn;
        QTest::newRow("shelly off") << 2 << false << "shellyplus1-a8032ab1/rpc" << kShellyOff;
        QTest::newRow("shelly on with failsafe")
            << 3 << true << "shellyplus1-b1/rpc"
            << QByteArray(R"({"id":1,"src":"brisolva","method":"Switch.Set",)"
                          R"("params":{"id":0,"on":true,"toggle_after":120}})");
        QTest::newRow("shelly off with failsafe")
            << 3 << false << "shellyplus1-b1/rpc" << kShellyOff;
        QTest::newRow("zigbee2mqtt on")
            << 4 << true << "zigbee2mqtt/greenhouse lights/set" << QByteArray(R"({"state":"ON"})");
        QTest::newRow("zigbee2mqtt off") << 4 << false << "zigbee2mqtt/greenhouse lights/set"
                                         << QByteArray(R"({"state":"OFF"})");
        QTest::newRow("zigbee2mqtt on with failsafe")
            << 5 << true << "zigbee2mqtt/beer-fridge/set"
            << QByteArray(R"({"state":"ON","on_time":90})");
        QTest::newRow("zigbee2mqtt off with failsafe")
            << 5 << false << "zigbee2mqtt/beer-fridge/set" << QByteArray(R"({"state":"OFF"})");
    }

    void publishesTheTopicAndPayloadOfEachPreset()
    {
        QFETCH(qint32, id);
        QFETCH(bool, on);
        QFETCH(QString, topic);
        QFETCH(QByteArray, payload);

        QCOMPARE((on ? m_probe->turnOn(id) : m_probe->turnOff(id)).result, 1);

        // QoS 1 and not retained, as published: the subscriber asks for the retain flag as sent.
        const QList<Message> expected{{topic, payload, 1, false}};
        QTRY_COMPARE(m_subscriber->messages(), expected);
    }

    void publishesNothingForSimulatedOrUnknownDevices()
    {
        QCOMPARE(m_probe->turnOn(6).result, 1);
        QCOMPARE(m_probe->turnOff(99).result, 0);
        namespace texts = builtin::texts;
        const auto line = [](const std::string &text) {
            return QRegularExpression::escape(" " + QString::fromStdString(text) + "\n");
        };
        QTRY_VERIFY(m_probe->errors().contains(
            QRegularExpression(line(texts::switched(6, "Lampa på altanen", true)) + ".*" +
                                   line(texts::switched(99, texts::unknownDevice(), false)),
                               QRegularExpression::DotMatchesEverythingOption)));

        // What the two would have published comes before this.
        QCOMPARE(m_probe->turnOn(7).result, 1);
        const QList<Message> expected{{"cmnd/aquarium/POWER", "ON"}};
        QTRY_COMPARE(m_subscriber->messages(), expected);
    }

    void deliversOnlyTheLatestCommandsWhenTheBrokerIsBack_data()
    {
        QTest::addColumn<bool>("downAtStart");
        QTest::newRow("broker restarted") << false;
        QTest::newRow("broker down when the library starts") << true;
    }

    void deliversOnlyTheLatestCommandsWhenTheBrokerIsBack()
    {
        QFETCH(bool, downAtStart);
        QVERIFY(subscriberSettled());
        m_broker->stop();
        std::unique_ptr<Probe> ownProbe;
        Probe *probe = m_probe.get();
        if (downAtStart) {
            ownProbe = std::make_unique<Probe>(configHome());
            probe = ownProbe.get();
            QCOMPARE(probe->list().size(), 7);
            QTRY_VERIFY(probe->errors().contains("kan inte ansluta till 127.0.0.1:"));
        }

        const QList<std::pair<qint32, bool>> commands{
            {7, true}, {7, false}, {1, false}, {1, true}, {2, true}};
        for (const auto &[id, on] : commands) {
            const Probe::Switched switched = on ? probe->turnOn(id) : probe->turnOff(id);
            QCOMPARE(switched.result, 1);
            QVERIFY2(switched.nanoseconds < kQuickNs,
                     qPrintable(QString::number(switched.nanoseconds)));
        }
        QVERIFY(m_broker->start(brokerSettings()));

        const QList<Message> latest{{"cmnd/aquarium/POWER", "OFF"},
                                    {"home/fan/set", "1"},
                                    {"shellyplus1-a8032ab1/rpc", kShellyOn}};
        QTRY_COMPARE_WITH_TIMEOUT(m_subscriber->messages(), latest, kReconnectTimeoutMs);
        // An overtaken command, had it been sent, would have come before this one.
        QCOMPARE(probe->turnOn(4).result, 1);
        const QList<Message> sentinel{{"zigbee2mqtt/greenhouse lights/set", R"({"state":"ON"})"}};
        QTRY_COMPARE(m_subscriber->messages(), latest + sentinel);
    }

private:
    QString configHome() const { return brokerPath("config"); }

    // The broker keeps what it sent the subscriber until the subscriber's acknowledgement is
    // handled, and a broker that keeps state sends it again after a restart: messages of an
    // earlier test would count as this one's. The acknowledgements go out on the subscriber's
    // connection, in no fixed order with what the library sends on its own. The broker handles
    // one connection's packets in order: once a message the subscriber sent after them is back,
    // they are handled. Twice, as the first may have left before the acknowledgement of a message
    // just taken in; QoS 0, so that no one keeps the marker itself.
    bool subscriberSettled()
    {
        const QString topic = "brisolva-test/settled";
        for (int round = 0; round < 2; ++round) {
            const Message marker{topic, QByteArray::number(++m_settled), 0, false};
            m_subscriber->publish(marker.topic, marker.payload, false, 0);
            if (!QTest::qWaitFor([&] { return m_subscriber->messages().contains(marker); }, 10000))
                return false;
        }
        m_subscriber->clear();
        return true;
    }

    std::unique_ptr<Probe> m_probe;
    int m_settled = 0;
};

BRISOLVA_TEST_GUILESS_MAIN(TestMqttSwitching)
#include "tst_mqttswitching.moc"
