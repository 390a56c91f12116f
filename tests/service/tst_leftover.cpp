// The built program killed while a device is on, and started again: the device gets its off at
// its due second, or at once when that has passed, in both modes.
#include "builtprogram.h"
#include "testmain.h"

#include <csignal>

class TestLeftOver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed"); }

    void aKilledRunsDeviceGetsItsOff_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<QString>("restartAt");
        QTest::addColumn<QString>("line");
        const QString due = "Tillslag 1: Pump \\(id 7\\) kan ha lämnats på av en körning som "
                            "slutade vid okänd tid; ";
        for (const bool window : {false, true}) {
            const char *mode = window ? "window" : "headless";
            QTest::addRow("%s, before its off was due", mode)
                << window << "2026-12-18 14:05:02"
                << due + "räknar vidare till 2026-12-18 14:05:04, [12] s kvar$";
            QTest::addRow("%s, after its off was due", mode)
                << window << "2026-12-18 14:05:30"
                << due + "avstängningen skulle ha kommit 2026-12-18 14:05:04, för 2[56] s "
                         "sedan; slås av nu$";
        }
    }

    void aKilledRunsDeviceGetsItsOff()
    {
        QFETCH(bool, window);
        QFETCH(QString, restartAt);
        QFETCH(QString, line);
        const QStringList arguments = window ? QStringList{} : QStringList{"--headless"};

        BuiltProgram killed;
        killed.writeSettings("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=3\n");
        killed.startClockAt("2026-12-18 14:04:59");
        if (window)
            killed.environment().insert("QT_QPA_PLATFORM", "offscreen");
        killed.start(arguments);
        QVERIFY(!killed.waitForLine("Tillslag 1: Pump \\(id 7\\) på$").isEmpty());
        killed.signal(SIGKILL);
        QCOMPARE(killed.waitForExit(), -1);
        QCOMPARE(killed.calls().filter(QRegularExpression("^(on|off)")), QStringList{"on 7"});

        BuiltProgram next;
        next.environment().insert("XDG_CONFIG_HOME", killed.path("config"));
        next.environment().insert("XDG_STATE_HOME", killed.path("state"));
        next.startClockAt(restartAt);
        if (window)
            next.environment().insert("QT_QPA_PLATFORM", "offscreen");
        next.start(arguments);
        QVERIFY2(!next.waitForLine(line).isEmpty(), qPrintable(next.log()));
        QTRY_COMPARE_WITH_TIMEOUT(next.calls().filter(QRegularExpression("^(on|off)")),
                                  QStringList{"off 7"}, 5000);
        QVERIFY2(!next.waitForLine("Tillslag 1: Pump \\(id 7\\) av efter").isEmpty() ||
                     line.endsWith("slås av nu$"),
                 qPrintable(next.log()));
        next.signal(SIGTERM);
        QCOMPARE(next.waitForExit(), 0);

        // Dealt with: a third start finds nothing left on.
        BuiltProgram third;
        third.environment().insert("XDG_CONFIG_HOME", killed.path("config"));
        third.environment().insert("XDG_STATE_HOME", killed.path("state"));
        third.startClockAt("2026-12-18 14:06:30");
        third.start();
        QVERIFY(!third.waitForLine("Tillslag 2: ").isEmpty());
        third.signal(SIGTERM);
        QCOMPARE(third.waitForExit(), 0);
        QVERIFY2(!third.log().contains("kan ha lämnats på"), qPrintable(third.log()));
        QCOMPARE(third.calls().filter(QRegularExpression("^(on|off)")), QStringList());
    }

    // Two settings files have two instance locks, so two programs may run side by side, each
    // with a record of its own: the second never takes over the first one's device, and a kill
    // of the first still leaves its record for its restart.
    void eachSettingsFileKeepsARecordOfItsOwn()
    {
        const QRegularExpression switching("^(on|off)");
        BuiltProgram first;
        first.writeSettings("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=60\n");
        first.startClockAt("2026-12-18 14:04:59");
        first.start();
        QVERIFY(!first.waitForLine("Tillslag 1: Pump \\(id 7\\) på$").isEmpty());

        BuiltProgram second;
        second.writeSettings("[Settings1]\nDevice=Fläkt\nMinutes=30\nSeconds=3\n");
        second.environment().insert("XDG_STATE_HOME", first.path("state"));
        second.startClockAt("2026-12-18 14:05:10");
        second.start();
        QVERIFY2(!second.waitForLine("Tillslag 2: ").isEmpty(), qPrintable(second.log()));
        second.signal(SIGTERM);
        QCOMPARE(second.waitForExit(), 0);
        QVERIFY2(!second.log().contains("kan ha lämnats på"), qPrintable(second.log()));
        QCOMPARE(second.calls().filter(switching), QStringList());

        first.signal(SIGKILL);
        QCOMPARE(first.waitForExit(), -1);
        QCOMPARE(first.calls().filter(switching), QStringList{"on 7"});
        BuiltProgram next;
        next.environment().insert("XDG_CONFIG_HOME", first.path("config"));
        next.environment().insert("XDG_STATE_HOME", first.path("state"));
        next.startClockAt("2026-12-18 14:06:30");
        next.start();
        QVERIFY2(!next.waitForLine("Tillslag 1: Pump \\(id 7\\) kan ha lämnats på").isEmpty(),
                 qPrintable(next.log()));
        QTRY_COMPARE_WITH_TIMEOUT(next.calls().filter(switching), QStringList{"off 7"}, 5000);
        next.signal(SIGTERM);
        QCOMPARE(next.waitForExit(), 0);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestLeftOver)
#include "tst_leftover.moc"
