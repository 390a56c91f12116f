// The built program with an MQTT plug, stopped while its broker is away: the off it could not
// deliver is still owed by the next start, which sends it once the broker is there, also when a
// start in between was killed before it could. An off the broker took is not sent again.
#include "childprocess.h"
#include "faketime.h"
#include "probe.h"
#include "testbroker.h"
#include "testmain.h"
#include "testsubscriber.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
using Message = TestSubscriber::Message;

QList<QByteArray> payloads(const TestSubscriber &subscriber, const QString &topic)
{
    QList<QByteArray> found;
    for (const Message &message : subscriber.messages()) {
        if (message.topic == topic)
            found << message.payload;
    }
    return found;
}

// A headless run on the folders under dir, its wall clock from start on.
class Run
{
public:
    Run(const QString &dir, const QString &start)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "NOTIFY_SOCKET", "JOURNAL_STREAM"})
            environment.remove(name);
        environment.insert("XDG_CONFIG_HOME", QDir(dir).filePath("config"));
        environment.insert("XDG_STATE_HOME", QDir(dir).filePath("state"));
        environment.insert("LC_ALL", "C.UTF-8");
        environment.insert("TZ", "UTC");
        startWallClockAt(environment, start);
        m_process.setProcessEnvironment(environment);
        endWithThisProcess(m_process);
        m_process.start(QStringLiteral(BRISOLVA_PROGRAM), {"--headless"});
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QProcess &process() { return m_process; }
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    bool says(const QString &text, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!log().contains(text) && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        return log().contains(text);
    }
    int end(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        if (!m_process.waitForFinished(20000))
            return -2;
        log();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QString m_log;
};
} // namespace

class TestLeftOverBroker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed"); }

    void anOffThatNeverReachedTheBrokerIsSentByTheNextStart_data()
    {
        QTest::addColumn<bool>("killedStartBetween");
        QTest::newRow("the broker back for the next start") << false;
        QTest::newRow("a start in between killed while the broker is still away") << true;
    }

    void anOffThatNeverReachedTheBrokerIsSentByTheNextStart()
    {
        QFETCH(bool, killedStartBetween);
        const QTemporaryDir dir;
        const quint16 port = TestBroker::freePort();
        TestBroker broker(dir.path());
        QVERIFY(broker.start(TestBroker::persistentSettings(port, dir.path())));
        const TestSubscriber subscriber(port, "brisolva-leftover-test");
        QTRY_VERIFY(subscriber.subscribed());

        writeFiles(dir.path(), port);
        if (QTest::currentTestFailed())
            return;

        {
            Run stopped(dir.path(), "2026-12-18 14:04:58");
            QTRY_COMPARE_WITH_TIMEOUT(payloads(subscriber, "hem/flakt"), QList<QByteArray>{"1"},
                                      15000);
            broker.stop();
            QVERIFY2(stopped.says("MQTT: förbindelsen med"), qPrintable(stopped.log()));
            QCOMPARE(stopped.end(SIGTERM), 0);
            QVERIFY2(stopped.log().contains("avstängningen nådde inte fram"),
                     qPrintable(stopped.log()));
        }
        const QString owed = "Tillslag 2: Fläkt (id 1) kan ha lämnats på av en körning som "
                             "slutade vid okänd tid; avstängningen skickades men kom kanske inte "
                             "fram; skickas igen nu";
        if (killedStartBetween) {
            Run killed(dir.path(), "2026-12-18 14:06:00");
            QVERIFY2(killed.says(owed), qPrintable(killed.log()));
            // Time for the record it writes at the start.
            QTest::qWait(500);
            QCOMPARE(killed.end(SIGKILL), -1);
        }

        QVERIFY(broker.start(TestBroker::persistentSettings(port, dir.path())));
        {
            Run next(dir.path(), "2026-12-18 14:06:30");
            QVERIFY2(next.says(owed), qPrintable(next.log()));
            QTRY_COMPARE_WITH_TIMEOUT(payloads(subscriber, "hem/flakt"),
                                      QList<QByteArray>({"1", "0"}), 15000);
            QCOMPARE(next.end(SIGTERM), 0);
            QVERIFY2(!next.log().contains("nådde inte fram"), qPrintable(next.log()));
        }
        // Delivered: the start after that has nothing left to send.
        thirdStartFindsNothing(dir.path(), subscriber);
    }

    // The broker took the off at the stop: nothing is owed, and nothing is said.
    void anOffTheBrokerTookAtTheStopIsNotSentAgain()
    {
        const QTemporaryDir dir;
        const quint16 port = TestBroker::freePort();
        TestBroker broker(dir.path());
        QVERIFY(broker.start(TestBroker::persistentSettings(port, dir.path())));
        const TestSubscriber subscriber(port, "brisolva-leftover-test");
        QTRY_VERIFY(subscriber.subscribed());
        writeFiles(dir.path(), port);
        if (QTest::currentTestFailed())
            return;
        {
            Run stopped(dir.path(), "2026-12-18 14:04:58");
            QTRY_COMPARE_WITH_TIMEOUT(payloads(subscriber, "hem/flakt"), QList<QByteArray>{"1"},
                                      15000);
            QCOMPARE(stopped.end(SIGTERM), 0);
        }
        QTRY_COMPARE(payloads(subscriber, "hem/flakt"), QList<QByteArray>({"1", "0"}));
        thirdStartFindsNothing(dir.path(), subscriber);
    }

private:
    static void writeFiles(const QString &dir, quint16 port)
    {
        const QString config = QDir(dir).filePath("config");
        QVERIFY(!writeDevicesFile(config, "[broker]\nport = " + QByteArray::number(port) +
                                              "\nexit_wait = 1\n[device Fläkt]\n"
                                              "command_topic = hem/flakt\npayload_on = 1\n"
                                              "payload_off = 0\n")
                     .isEmpty());
        QVERIFY(writeFile(QDir(config).filePath("Brisolva/Brisolva.ini"),
                          "[Settings2]\nDevice=Fläkt\nMinutes=05\nSeconds=600\n"));
    }

    static void thirdStartFindsNothing(const QString &dir, const TestSubscriber &subscriber)
    {
        Run third(dir, "2026-12-18 14:07:00");
        QVERIFY2(third.says("Tillslag 2: Fläkt"), qPrintable(third.log()));
        QTest::qWait(500);
        QCOMPARE(third.end(SIGTERM), 0);
        QVERIFY2(!third.log().contains("kan ha lämnats på"), qPrintable(third.log()));
        QCOMPARE(payloads(subscriber, "hem/flakt"), QList<QByteArray>({"1", "0"}));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestLeftOverBroker)
#include "tst_leftoverbroker.moc"
