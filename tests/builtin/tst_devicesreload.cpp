// The built-in library takes a fresh look at its devices file when a listing begins again, as
// the program's reload does: what the file now says is listed, an id listed before is still
// switched as it was defined then, and MQTT devices go on the connection there is. Each case
// runs the library in a probe of its own, against a real broker.
#include "brokerfixture.h"
#include "builtintexts.h"
#include "linklog.h"
#include "probe.h"
#include "testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

namespace texts = builtin::texts;
using Message = TestSubscriber::Message;

QString t(const std::string &text)
{
    return QString::fromStdString(text);
}

// A simulated device's switching as its own line.
QString switched(std::int32_t id, const std::string &name, bool on)
{
    return " " + t(texts::switched(id, name, on)) + "\n";
}

} // namespace

class TestDevicesReload : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(startBroker(Memory::Forgets, "brisolva-reload-subscriber")); }

    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        QVERIFY(m_config->isValid());
        m_subscriber->clear();
    }

    void cleanupTestCase() { endBroker(); }

    void aDeviceAddedToTheFileIsListedAtTheNextListing()
    {
        QVERIFY(write("[device Lampa]\npreset = simulated\n"));
        Probe probe(m_config->path());
        QCOMPARE(deviceNames(probe.list()), QStringList{"Lampa"});

        const QString path =
            writeDevicesFile(m_config->path(), "[device Lampa]\npreset = simulated\n"
                                               "[device Fläkt]\npreset = simulated\n"
                                               "[device Trasig]\npreset = gurka\n");
        QVERIFY(!path.isEmpty());
        const QList<DeviceEntry> listed{{1, "Lampa"}, {2, "Fläkt"}};
        QCOMPARE(probe.list(), listed);
        QCOMPARE(probe.list(), listed); // the same file again tells nothing again
        QCOMPARE(probe.turnOn(2).result, 1);

        const QString errors = probe.finish();
        QCOMPARE(errors.count(path + ":6: " +
                              t(texts::unknownPreset("\"gurka\"", "[device Trasig]",
                                                     texts::oneOf({"tasmota", "shelly",
                                                                   "zigbee2mqtt", "simulated"})))),
                 1);
        QVERIFY2(errors.contains(switched(2, "Fläkt", true)), qPrintable(errors));
    }

    // The program may still have a device on that the file no longer lists as it was: the off
    // it sends by that id reaches the device as it was defined when it was switched on.
    void anIdListedBeforeIsStillSwitchedOff_data()
    {
        QTest::addColumn<QByteArray>("devices"); // the file's devices after the edit
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<Message>>("offs");   // what the off sends, by topic
        QTest::addColumn<QString>("switchedAfter"); // where the id's commands go then; empty: a
                                                    // simulated device

        const Message pumpOff{"cmnd/pump/POWER", "OFF"};
        QTest::newRow("device removed")
            << QByteArray("[device Lampa]\nid = 2\npreset = simulated\n") << QStringList{"Lampa"}
            << QList<Message>{pumpOff} << "cmnd/pump/POWER";
        QTest::newRow("topic changed")
            << QByteArray("[device Pump]\nid = 1\npreset = tasmota\ntopic = pompa\n"
                          "confirm_within = 0\n")
            << QStringList{"Pump"} << QList<Message>{{"cmnd/pompa/POWER", "OFF"}, pumpOff}
            << "cmnd/pompa/POWER";
        QTest::newRow("id taken by a simulated device")
            << QByteArray("[device Lampa]\nid = 1\npreset = simulated\n") << QStringList{"Lampa"}
            << QList<Message>{pumpOff} << "";
        QTest::newRow("[broker] broken")
            << QByteArray("[device Pump]\nid = 1\npreset = tasmota\ntopic = pump\n"
                          "confirm_within = 0\n[device Lampa]\nid = 2\npreset = simulated\n")
            << QStringList{"Lampa"} << QList<Message>{pumpOff} << "cmnd/pump/POWER";
    }

    void anIdListedBeforeIsStillSwitchedOff()
    {
        QFETCH(QByteArray, devices);
        QFETCH(QStringList, listed);
        QFETCH(QList<Message>, offs);
        QFETCH(QString, switchedAfter);
        QVERIFY(write(broker() + "[device Pump]\nid = 1\npreset = tasmota\ntopic = pump\n"
                                 "confirm_within = 0\n"));
        Probe probe(m_config->path());
        QCOMPARE(deviceNames(probe.list()), QStringList{"Pump"});
        QCOMPARE(probe.turnOn(1).result, 1);
        const QList<Message> pumpOn{{"cmnd/pump/POWER", "ON"}};
        QTRY_COMPARE(m_subscriber->messages(), pumpOn);

        const bool brokerBroken = QTest::currentDataTag() == QByteArray("[broker] broken");
        QVERIFY(write((brokerBroken ? broker() + "port = 0\n" : broker()) + devices));
        QCOMPARE(deviceNames(probe.list()), listed);
        QCOMPARE(probe.turnOff(1).result, 1);

        QTRY_COMPARE(m_subscriber->messages().size(), offs.size() + 1);
        QList<Message> sent = m_subscriber->messages().mid(1);
        std::sort(sent.begin(), sent.end(),
                  [](const Message &a, const Message &b) { return a.topic < b.topic; });
        QCOMPARE(sent, offs);
        // Once off, the earlier definition gets nothing more.
        QCOMPARE(probe.turnOn(1).result, 1);
        QCOMPARE(probe.turnOff(1).result, 1);
        const QString errors = probe.finish();
        if (switchedAfter.isEmpty()) {
            QVERIFY2(errors.contains(switched(1, "Lampa", true)) &&
                         errors.contains(switched(1, "Lampa", false)),
                     qPrintable(errors));
            return;
        }
        QTRY_COMPARE(m_subscriber->messages().mid(offs.size() + 1),
                     QList<Message>({{switchedAfter, "ON"}, {switchedAfter, "OFF"}}));
    }

    // Devices added under the same [broker] go on the connection there is, their reports
    // listened to at once.
    void anMqttDeviceAddedGoesOnTheConnectionThereIs()
    {
        QVERIFY(write(broker() +
                      "[device Pump]\npreset = tasmota\ntopic = pump\nconfirm_within = 0\n"));
        Probe probe(m_config->path());
        QCOMPARE(deviceNames(probe.list()), QStringList{"Pump"});
        QTRY_VERIFY(probe.errors().contains(connectedLine("127.0.0.1:" + std::to_string(m_port))));

        QVERIFY(write(broker() +
                      "[device Pump]\npreset = tasmota\ntopic = pump\nconfirm_within = 0\n"
                      "[device Fläkt]\ncommand_topic = hem/flakt\npayload_on = 1\n"
                      "payload_off = 0\n"
                      "[device Kran]\npreset = tasmota\ntopic = kran\n"));
        QCOMPARE(deviceNames(probe.list()), QStringList({"Pump", "Fläkt", "Kran"}));
        QCOMPARE(probe.turnOn(2).result, 1);
        const QList<Message> fanOn{{"hem/flakt", "1"}};
        QTRY_COMPARE(m_subscriber->messages(), fanOn);
        // Kran's reports are listened to: a change nobody asked for is told.
        m_subscriber->publish("stat/kran/POWER", "ON");
        m_subscriber->publish("stat/kran/POWER", "OFF");
        QTRY_VERIFY2(
            probe.errors().contains(t(texts::switchedUnasked("Kran", texts::state(false)))),
            qPrintable(probe.errors()));

        const QString errors = probe.finish();
        QCOMPARE(errors.count(connectedLine()), 1);
    }

    // The running connection is kept; the user is told once that a change of [broker] waits for
    // a restart, and the devices, new ones too, are switched over the connection there is.
    void aChangedBrokerIsToldToApplyAfterARestart()
    {
        QVERIFY(write(broker() +
                      "[device Pump]\npreset = tasmota\ntopic = pump\nconfirm_within = 0\n"));
        Probe probe(m_config->path());
        QCOMPARE(deviceNames(probe.list()), QStringList{"Pump"});

        const QByteArray otherBroker =
            "[broker]\nport = " + QByteArray::number(TestBroker::freePort()) + "\nexit_wait = 0\n";
        const QByteArray fan = "[device Fläkt]\ncommand_topic = hem/flakt\npayload_on = 1\n"
                               "payload_off = 0\n";
        QVERIFY(write(otherBroker +
                      "[device Pump]\npreset = tasmota\ntopic = pump\nconfirm_within = 0\n" + fan));
        QCOMPARE(deviceNames(probe.list()), QStringList({"Pump", "Fläkt"}));
        QVERIFY(write(otherBroker +
                      "[device Pump]\npreset = tasmota\ntopic = pump\nconfirm_within = 0\n" + fan +
                      "[device Lampa]\npreset = simulated\n"));
        QCOMPARE(deviceNames(probe.list()), QStringList({"Pump", "Fläkt", "Lampa"}));
        QCOMPARE(probe.turnOn(2).result, 1);
        const QList<Message> fanOn{{"hem/flakt", "1"}};
        QTRY_COMPARE(m_subscriber->messages(), fanOn);

        const QString errors = probe.finish();
        QCOMPARE(
            errors.count(t(texts::brokerChangeNeedsRestart("127.0.0.1:" + std::to_string(m_port)))),
            1);
    }

    // With no MQTT device at first, the connection is made when the file gets one.
    void theFirstMqttDeviceMakesTheConnection()
    {
        QVERIFY(write("[device Lampa]\npreset = simulated\n"));
        Probe probe(m_config->path());
        QCOMPARE(deviceNames(probe.list()), QStringList{"Lampa"});

        QVERIFY(write(broker() + "[device Lampa]\npreset = simulated\n"
                                 "[device Pump]\npreset = tasmota\ntopic = pump\n"
                                 "confirm_within = 0\n"));
        QCOMPARE(deviceNames(probe.list()), QStringList({"Lampa", "Pump"}));
        QCOMPARE(probe.turnOn(2).result, 1);
        const QList<Message> pumpOn{{"cmnd/pump/POWER", "ON"}};
        QTRY_COMPARE(m_subscriber->messages(), pumpOn);
        probe.finish();
    }

    // What the program warns of when a channel's count is longer.
    void eachListingTellsTheFailsafeTheFileNowGives()
    {
        const QByteArray lampa = "[device Lampa]\npreset = simulated\n";
        QVERIFY(write(broker() + lampa +
                      "[device Pump]\npreset = tasmota\ntopic = pump\nfailsafe_off = 10\n"
                      "[device Kran]\npreset = shelly\ntopic = kran\n"));
        Probe probe(m_config->path());
        QCOMPARE(probe.list(),
                 QList<DeviceEntry>({{1, "Lampa", 0}, {2, "Pump", 10}, {3, "Kran", 0}}));

        QVERIFY(write(broker() + lampa +
                      "[device Pump]\npreset = tasmota\ntopic = pump\nfailsafe_off = 30\n"
                      "[device Kran]\npreset = shelly\ntopic = kran\nfailsafe_off = 5\n"));
        QCOMPARE(probe.list(),
                 QList<DeviceEntry>({{1, "Lampa", 0}, {2, "Pump", 30}, {3, "Kran", 5}}));
        probe.finish();
    }

private:
    QByteArray broker() const { return brokerSection("exit_wait = 2\n"); }

    // The devices file, as an editor leaves it.
    bool write(const QByteArray &text)
    {
        return !writeDevicesFile(m_config->path(), text).isEmpty();
    }

    std::unique_ptr<QTemporaryDir> m_config;
};

BRISOLVA_TEST_GUILESS_MAIN(TestDevicesReload)
#include "tst_devicesreload.moc"
