// The built program with a devices file: it lists the configured names and switches them on a
// real broker, at the channels' minute of a faked wall clock, and at its close it still gets the
// off through to a broker that was away, or names the device that may still be on.
#include "childprocess.h"
#include "faketime.h"
#include "probe.h"
#include "testbroker.h"
#include "testmain.h"
#include "testsubscriber.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Message = TestSubscriber::Message;

// The program with its settings under config, started at 14:04:58 of a faked wall clock that
// then runs in real time; standard error is read with readAllStandardError().
bool startProgram(QProcess &program, const QString &config)
{
    if (fakeTimeLibrary().isEmpty()) {
        qWarning("libfaketime is not installed");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("TZ", "UTC");
    startWallClockAt(environment, "2026-12-18 14:04:58");
    program.setProcessEnvironment(environment);
    endWithThisProcess(program);
    program.start(QStringLiteral(BRISOLVA_PROGRAM), {});
    return program.waitForStarted();
}

QList<QByteArray> payloads(const TestSubscriber &subscriber, const QString &topic)
{
    QList<QByteArray> found;
    for (const Message &message : subscriber.messages()) {
        if (message.topic == topic)
            found << message.payload;
    }
    return found;
}

} // namespace

class TestProgramMqtt : public QObject
{
    Q_OBJECT

private slots:
    void switchesConfiguredDevicesByTheirSwedishNamesAndOffAtClose()
    {
        const QTemporaryDir dir;
        const quint16 port = TestBroker::freePort();
        TestBroker broker(dir.path());
        QVERIFY(broker.start("listener " + QByteArray::number(port) +
                             " 127.0.0.1\nallow_anonymous true\npersistence false\n"));
        const TestSubscriber subscriber(port, "brisolva-program-test");
        QTRY_VERIFY(subscriber.subscribed());

        const QString config = QDir(dir.path()).filePath("config");
        QVERIFY(!writeDevicesFile(config, "[broker]\nport = " + QByteArray::number(port) +
                                              "\n[device Växtlampa]\npreset = tasmota\n"
                                              "topic = vaxt\nconfirm_within = 0\n"
                                              "[device Fläkt på övervåningen]\n"
                                              "command_topic = hem/flakt\npayload_on = 1\n"
                                              "payload_off = 0\n")
                     .isEmpty());
        // Both channels switch on at 14:05:00; the second is still on when the program closes.
        QVERIFY(writeFile(QDir(config).filePath("Brisolva/Brisolva.ini"),
                          "[Settings1]\nDevice=Växtlampa\nMinutes=05\nSeconds=1\n"
                          "[Settings2]\nDevice=Fläkt på övervåningen\nMinutes=05\nSeconds=30\n"));

        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        QVERIFY(startProgram(program, config));

        QTRY_COMPARE_WITH_TIMEOUT(payloads(subscriber, "cmnd/vaxt/POWER"),
                                  QList<QByteArray>({"ON", "OFF"}), 15000);
        QCOMPARE(payloads(subscriber, "hem/flakt"), QList<QByteArray>{"1"});

        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        // The close switched off the device still on, and the broker got it before the end.
        QTRY_COMPARE(payloads(subscriber, "hem/flakt"), QList<QByteArray>({"1", "0"}));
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
        const QTemporaryDir dir;
        const quint16 port = TestBroker::freePort();
        TestBroker broker(dir.path());
        QVERIFY(broker.start(TestBroker::persistentSettings(port, dir.path())));
        const TestSubscriber subscriber(port, "brisolva-program-exit-test");
        QTRY_VERIFY(subscriber.subscribed());

        const QString config = QDir(dir.path()).filePath("config");
        const QByteArray exitWait = brokerComesBack ? "10" : "1";
        QVERIFY(!writeDevicesFile(config, "[broker]\nport = " + QByteArray::number(port) +
                                              "\nexit_wait = " + exitWait +
                                              "\n[device Fläkt på övervåningen]\n"
                                              "command_topic = hem/flakt\npayload_on = 1\n"
                                              "payload_off = 0\n")
                     .isEmpty());
        QVERIFY(writeFile(QDir(config).filePath("Brisolva/Brisolva.ini"),
                          "[Settings2]\nDevice=Fläkt på övervåningen\nMinutes=05\nSeconds=60\n"));
        QProcess program;
        QVERIFY(startProgram(program, config));
        QString errors;
        const auto readErrors = [&program, &errors] {
            errors += QString::fromUtf8(program.readAllStandardError());
            return errors;
        };
        QTRY_COMPARE_WITH_TIMEOUT(payloads(subscriber, "hem/flakt"), QList<QByteArray>{"1"}, 15000);

        broker.stop();
        QTRY_VERIFY2_WITH_TIMEOUT(readErrors().contains("MQTT: förbindelsen med"),
                                  qPrintable(errors), 10000);
        program.terminate();
        if (brokerComesBack) {
            QTest::qWait(500);
            QVERIFY2(program.state() == QProcess::Running, "the program gave up on the off");
            QVERIFY(broker.start(TestBroker::persistentSettings(port, dir.path())));
        }
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        readErrors();

        const QString stillOn = "Fläkt på övervåningen: avstängningen nådde inte fram inom 1 s; "
                                "enheten kan fortfarande vara på";
        if (brokerComesBack) {
            QTRY_COMPARE_WITH_TIMEOUT(payloads(subscriber, "hem/flakt"),
                                      QList<QByteArray>({"1", "0"}), 10000);
            QVERIFY2(!errors.contains("kan fortfarande vara på"), qPrintable(errors));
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
