// The built program over a device library whose calls block: one that never returns, one that
// sleeps. What is told, what the stop does, and that the gap it leaves is not blamed on the clock.
#include "builtprogram.h"
#include "testmain.h"

#include <csignal>

namespace {
const QByteArray kSettings = "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=3\n"
                             "[Settings2]\nDevice=Fläkt\nMinutes=05\nSeconds=1\n";
} // namespace

class TestStalledLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed"); }

    void aCallThatNeverReturnsIsToldAndTheStopEnds_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("headless") << false;
        QTest::newRow("window") << true;
    }

    void aCallThatNeverReturnsIsToldAndTheStopEnds()
    {
        QFETCH(bool, window);
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:58");
        program.environment().insert("BRISOLVA_FAKE_ON_BLOCK", "7:-1");
        if (window)
            program.environment().insert("QT_QPA_PLATFORM", "offscreen");
        program.start(window ? QStringList{} : QStringList{"--headless"});

        QVERIFY2(!program
                      .waitForLine("enhetsbiblioteket har inte svarat på devTurnOn för Pump "
                                   "\\(id 7\\) på 3 s$")
                      .isEmpty(),
                 qPrintable(program.log()));
        // Channel 2's switching waits behind it.
        QCOMPARE(program.calls().filter(QRegularExpression("^(on|off)")), QStringList{"on 7"});

        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(15000), 0);
        QVERIFY2(program.log().contains(QRegularExpression(
                     "slutar utan att vänta på enhetsbiblioteket, som inte har svarat på "
                     "devTurnOn för Pump \\(id 7\\) på \\d+ s; kan fortfarande vara på: Pump "
                     "\\(id 7\\)$",
                     QRegularExpression::MultilineOption)),
                 qPrintable(program.log()));
    }

    // The off of channel 2 sleeps 5 s: channel 1's off, due at 14:05:04, waits behind it.
    void aCallThatSleepsIsToldAndTheGapItLeftIsPutOnIt()
    {
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:58");
        program.environment().insert("BRISOLVA_FAKE_OFF_BLOCK", "3:5000");
        program.start();

        QVERIFY2(!program
                      .waitForLine("enhetsbiblioteket har inte svarat på devTurnOff för Fläkt "
                                   "\\(id 3\\) på 3 s$")
                      .isEmpty(),
                 qPrintable(program.log()));
        const QString gap = program.waitForLine("^.* s utan tick, .*$");
        QVERIFY2(
            gap.contains("enhetsbiblioteket svarade inte på devTurnOff för Fläkt (id 3) på ") &&
                !gap.contains("klockan"),
            qPrintable(program.log()));
        QVERIFY(!program.waitForLine("Tillslag 1: Pump \\(id 7\\) av efter \\d+ s").isEmpty());
        QCOMPARE(program.calls().filter(QRegularExpression("^(on|off)")),
                 QStringList({"on 7", "on 3", "off 3", "off 7"}));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    // A stop that comes while an off sleeps for 30 s.
    void aStopDuringACallThatSleepsEndsWithinTheBound()
    {
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:58");
        program.environment().insert("BRISOLVA_FAKE_OFF_BLOCK", "3:30000");
        program.start();
        QTRY_VERIFY_WITH_TIMEOUT(program.calls().contains("off 3"), 10000);
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(15000), 0);
        QVERIFY2(program.log().contains(QRegularExpression(
                     "som inte har svarat på devTurnOff för Fläkt \\(id 3\\) på \\d+ s; kan "
                     "fortfarande vara på: .*Pump \\(id 7\\)")),
                 qPrintable(program.log()));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestStalledLibrary)
#include "tst_stalledlibrary.moc"
