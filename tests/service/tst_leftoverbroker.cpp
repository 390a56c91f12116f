// The built program with an MQTT plug, stopped while its broker is away: the off it could not
// deliver is still owed by the next start, which sends it once the broker is there, also when a
// start in between was killed before it could. An off the broker took is not sent again.
#include "brokerfixture.h"
#include "builtprogram.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

// A headless run beside the built-in device library and its MQTT plugin, its wall clock from
// start on; on the folders of first, when given, as a later start of the same installation.
bool startRun(BuiltProgram &run, const QString &start, const BuiltProgram *first = nullptr)
{
    if (!run.putBeside(QStringLiteral(MQTT_PLUGIN)))
        return false;
    if (first)
        run.useFoldersOf(*first);
    run.startClockAt(start);
    run.start();
    return !QTest::currentTestFailed();
}

bool says(BuiltProgram &run, const QString &text)
{
    return !run.waitForLine(QRegularExpression::escape(text)).isEmpty();
}

int end(BuiltProgram &run, int signal)
{
    run.signal(signal);
    return run.waitForExit();
}

} // namespace

class TestLeftOverBroker : public QObject, public BrokerFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed"); }

    void init() { QVERIFY(startBroker(Memory::KeepsAll, "brisolva-leftover-test")); }
    void cleanup() { endBroker(); }

    void anOffThatNeverReachedTheBrokerIsSentByTheNextStart_data()
    {
        QTest::addColumn<bool>("killedStartBetween");
        QTest::newRow("the broker back for the next start") << false;
        QTest::newRow("a start in between killed while the broker is still away") << true;
    }

    void anOffThatNeverReachedTheBrokerIsSentByTheNextStart()
    {
        QFETCH(bool, killedStartBetween);
        BuiltProgram stopped(kLibrary);
        writeFiles(stopped);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(startRun(stopped, "2026-12-18 14:04:58"));
        QTRY_COMPARE_WITH_TIMEOUT(payloads(), QList<QByteArray>{"1"}, 15000);
        m_broker->stop();
        QVERIFY2(says(stopped, "MQTT: förbindelsen med"), qPrintable(stopped.log()));
        QCOMPARE(end(stopped, SIGTERM), 0);
        QVERIFY2(stopped.log().contains("avstängningen nådde inte fram"),
                 qPrintable(stopped.log()));

        const QString owed = "Tillslag 2: Fläkt (id 1) kan ha lämnats på av en körning som "
                             "slutade vid okänd tid; avstängningen skickades men kom kanske inte "
                             "fram; skickas igen nu";
        if (killedStartBetween) {
            BuiltProgram killed(kLibrary);
            QVERIFY(startRun(killed, "2026-12-18 14:06:00", &stopped));
            QVERIFY2(says(killed, owed), qPrintable(killed.log()));
            // Time for the record it writes at the start.
            QTest::qWait(500);
            QCOMPARE(end(killed, SIGKILL), -1);
        }

        QVERIFY(m_broker->start(brokerSettings()));
        {
            BuiltProgram next(kLibrary);
            QVERIFY(startRun(next, "2026-12-18 14:06:30", &stopped));
            QVERIFY2(says(next, owed), qPrintable(next.log()));
            QTRY_COMPARE_WITH_TIMEOUT(payloads(), QList<QByteArray>({"1", "0"}), 15000);
            QCOMPARE(end(next, SIGTERM), 0);
            QVERIFY2(!next.log().contains("nådde inte fram"), qPrintable(next.log()));
        }
        // Delivered: the start after that has nothing left to send.
        thirdStartFindsNothing(stopped);
    }

    // The broker took the off at the stop: nothing is owed, and nothing is said.
    void anOffTheBrokerTookAtTheStopIsNotSentAgain()
    {
        BuiltProgram stopped(kLibrary);
        writeFiles(stopped);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(startRun(stopped, "2026-12-18 14:04:58"));
        QTRY_COMPARE_WITH_TIMEOUT(payloads(), QList<QByteArray>{"1"}, 15000);
        QCOMPARE(end(stopped, SIGTERM), 0);
        QTRY_COMPARE(payloads(), QList<QByteArray>({"1", "0"}));
        thirdStartFindsNothing(stopped);
    }

private:
    static inline const QString kLibrary = QStringLiteral(BUILTIN_DEVICE_LIBRARY);

    QList<QByteArray> payloads() const { return m_subscriber->payloads("hem/flakt"); }

    void writeFiles(BuiltProgram &run) const
    {
        run.writeDevicesFile(brokerSection("exit_wait = 1\n[device Fläkt]\n"
                                           "command_topic = hem/flakt\npayload_on = 1\n"
                                           "payload_off = 0\n"));
        run.writeSettings("[Settings2]\nDevice=Fläkt\nMinutes=05\nSeconds=600\n");
    }

    void thirdStartFindsNothing(const BuiltProgram &first)
    {
        BuiltProgram third(kLibrary);
        QVERIFY(startRun(third, "2026-12-18 14:07:00", &first));
        QVERIFY2(says(third, "Tillslag 2: Fläkt"), qPrintable(third.log()));
        QTest::qWait(500);
        QCOMPARE(end(third, SIGTERM), 0);
        QVERIFY2(!third.log().contains("kan ha lämnats på"), qPrintable(third.log()));
        QCOMPARE(payloads(), QList<QByteArray>({"1", "0"}));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestLeftOverBroker)
#include "tst_leftoverbroker.moc"
