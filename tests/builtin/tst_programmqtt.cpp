// The built program with a devices file: it lists the configured names and switches them on a
// real broker, at the channels' minute of a faked wall clock.
#include "childprocess.h"
#include "probe.h"
#include "testbroker.h"
#include "testmain.h"
#include "testsubscriber.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Message = TestSubscriber::Message;

QString fakeTimeLibrary()
{
    const QStringList found = QDir("/usr/lib").entryList({"*-linux-gnu*"}, QDir::Dirs);
    for (const QString &dir : found) {
        const QString path = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(dir);
        if (QFile::exists(path))
            return path;
    }
    return {};
}
} // namespace

class TestProgramMqtt : public QObject
{
    Q_OBJECT

private slots:
    void switchesConfiguredDevicesByTheirSwedishNamesAndOffAtClose()
    {
        const QString faketime = fakeTimeLibrary();
        QVERIFY2(!faketime.isEmpty(), "libfaketime is not installed");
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
                                              "topic = vaxt\n[device Fläkt på övervåningen]\n"
                                              "command_topic = hem/flakt\npayload_on = 1\n"
                                              "payload_off = 0\n")
                     .isEmpty());
        // Both channels switch on at 14:05:00; the second is still on when the program closes.
        QVERIFY(writeFile(QDir(config).filePath("Brisolva/Brisolva.ini"),
                          "[Settings1]\nDevice=Växtlampa\nMinutes=05\nSeconds=1\n"
                          "[Settings2]\nDevice=Fläkt på övervåningen\nMinutes=05\nSeconds=30\n"));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", config);
        environment.insert("TZ", "UTC");
        environment.insert("LD_PRELOAD", faketime);
        environment.insert("FAKETIME", "@2026-12-18 14:04:58");
        environment.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        endWithThisProcess(program);
        program.start(QStringLiteral(BRISOLVA_PROGRAM), {});
        QVERIFY(program.waitForStarted());

        const auto payloads = [&subscriber](const QString &topic) {
            QList<QByteArray> found;
            for (const Message &message : subscriber.messages()) {
                if (message.topic == topic)
                    found << message.payload;
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(payloads("cmnd/vaxt/POWER"), QList<QByteArray>({"ON", "OFF"}),
                                  15000);
        QCOMPARE(payloads("hem/flakt"), QList<QByteArray>{"1"});

        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitCode(), 0);
        // The close switched off the device still on, and the broker got it before the end.
        QTRY_COMPARE(payloads("hem/flakt"), QList<QByteArray>({"1", "0"}));
        QCOMPARE(subscriber.messages().size(), 4);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestProgramMqtt)
#include "tst_programmqtt.moc"
