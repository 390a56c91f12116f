// The built program with a devices file: it lists the configured names and switches them on a
// real broker, at the channels' minute of a faked wall clock, and at its close it still gets the
// off through to a broker that was away, or names the device that may still be on.
#include "brokerfixture.h"
#include "builtintexts.h"
#include "builtprogram.h"
#include "linklog.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

// The program beside the built-in device library and its MQTT plugin, with the settings and
// the devices file given, started at 14:04:58 of a faked wall clock that then runs in real time.
bool startProgram(BuiltProgram &program, const QByteArray &devices, const QByteArray &settings)
{
    if (fakeTimeLibrary().isEmpty()) {
        qWarning("libfaketime is not installed");
        return false;
    }
    if (!program.putBeside(QStringLiteral(MQTT_PLUGIN)))
        return false;
    program.writeDevicesFile(devices);
    program.writeSettings(settings);
    program.startClockAt("2026-12-18 14:04:58");
    program.startFront(true);
    return !QTest::currentTestFailed();
}

} // namespace

class TestProgramMqtt : public QObject
{
    Q_OBJECT

private slots:
    void switchesConfiguredDevicesByTheirSwedishNamesAndOffAtClose()
    {
        BrokerFixture mqtt;
        QVERIFY(mqtt.startBroker(BrokerFixture::Memory::Forgets, "brisolva-program-test"));
        const TestSubscriber &subscriber = *mqtt.m_subscriber;

        BuiltProgram program(QStringLiteral(BUILTIN_DEVICE_LIBRARY));
        // Both channels switch on at 14:05:00; the second is still on when the program closes.
        QVERIFY(
            startProgram(program,
                         mqtt.brokerSection("[device Växtlampa]\npreset = tasmota\n"
                                            "topic = vaxt\nconfirm_within = 0\n"
                                            "[device Fläkt på övervåningen]\n"
                                            "command_topic = hem/flakt\npayload_on = 1\n"
                                            "payload_off = 0\n"),
                         "[Settings1]\nDevice=Växtlampa\nMinutes=05\nSeconds=1\n"
                         "[Settings2]\nDevice=Fläkt på övervåningen\nMinutes=05\nSeconds=30\n"));

        QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads("cmnd/vaxt/POWER"),
                                  QList<QByteArray>({"ON", "OFF"}), 15000);
        QCOMPARE(subscriber.payloads("hem/flakt"), QList<QByteArray>{"1"});

        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(10000), 0);
        // The close switched off the device still on, and the broker got it before the end.
        QTRY_COMPARE(subscriber.payloads("hem/flakt"), QList<QByteArray>({"1", "0"}));
        QCOMPARE(subscriber.messages().size(), 4);
    }

    void closingWhileTheBrokerIsAway_data()
    {
        QTest::addColumn<bool>("brokerComesBack");
        QTest::newRow("broker back half a second after SIGTERM") << true;
        QTest::newRow("broker away for good") << false;
    }

    void closingWhileTheBrokerIsAway()
    {
        QFETCH(bool, brokerComesBack);
        BrokerFixture mqtt;
        QVERIFY(mqtt.startBroker(BrokerFixture::Memory::KeepsAll, "brisolva-program-exit-test"));
        const TestSubscriber &subscriber = *mqtt.m_subscriber;
        TestBroker &broker = *mqtt.m_broker;

        const QByteArray exitWait = brokerComesBack ? "10" : "1";
        BuiltProgram program(QStringLiteral(BUILTIN_DEVICE_LIBRARY));
        QVERIFY(
            startProgram(program,
                         mqtt.brokerSection("exit_wait = " + exitWait +
                                            "\n[device Fläkt på övervåningen]\n"
                                            "command_topic = hem/flakt\npayload_on = 1\n"
                                            "payload_off = 0\n"),
                         "[Settings2]\nDevice=Fläkt på övervåningen\nMinutes=05\nSeconds=60\n"));
        QString errors;
        const auto readErrors = [&program, &errors] { return errors = program.log(); };
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads("hem/flakt"), QList<QByteArray>{"1"}, 15000);

        broker.stop();
        QTRY_VERIFY2_WITH_TIMEOUT(
            readErrors().contains(lostLine("127.0.0.1:" + std::to_string(mqtt.m_port))),
            qPrintable(errors), 10000);
        program.signal(SIGTERM);
        if (brokerComesBack) {
            QTest::qWait(500);
            QVERIFY2(program.process().state() == QProcess::Running,
                     "the program gave up on the off");
            QVERIFY(broker.start(mqtt.brokerSettings()));
        }
        QCOMPARE(program.waitForExit(15000), 0);
        readErrors();

        namespace texts = builtin::texts;
        const QString stillOn = QString::fromStdString(texts::offNotDelivered(
            "Fläkt på övervåningen", texts::seconds("1"), texts::mayStillBeOn()));
        if (brokerComesBack) {
            QTRY_COMPARE_WITH_TIMEOUT(subscriber.payloads("hem/flakt"),
                                      QList<QByteArray>({"1", "0"}), 10000);
            QVERIFY2(!errors.contains(QString::fromStdString(texts::mayStillBeOn())),
                     qPrintable(errors));
        } else {
            QCOMPARE(errors.count(stillOn), 1);
            // A command_topic device cannot be asked to switch itself off.
            QVERIFY2(!errors.contains("failsafe_off"), qPrintable(errors));
            // Stamped as the program stamps its own lines, from the faked wall clock.
            const QRegularExpression stamped("^2026-12-18 14:0\\d:\\d\\d\\.\\d{3} " +
                                                 QRegularExpression::escape(stillOn),
                                             QRegularExpression::MultilineOption);
            QVERIFY2(errors.contains(stamped), qPrintable(errors));
        }
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestProgramMqtt)
#include "tst_programmqtt.moc"
