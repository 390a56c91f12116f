// The window program closes on a shutdown or a Ctrl-C as on its close button: the settings are
// saved, the device still on is switched off, and the exit is a normal one. A reload reads the
// settings and the devices again, as the headless program does.
#include "builtprogram.h"
#include "testmain.h"

#include <csignal>

class TestWindowSignals : public QObject
{
    Q_OBJECT

private slots:
    void aSignalClosesTheWindowAsItsCloseButtonDoes_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void aSignalClosesTheWindowAsItsCloseButtonDoes()
    {
        QFETCH(int, signal);
        QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed");
        BuiltProgram program;
        program.environment().insert("QT_QPA_PLATFORM", "offscreen");
        program.startClockAt("2026-12-18 14:04:59");
        program.writeSettings("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=60\n"
                              "[Settings2]\nDevice=Fläkt\nMinutes=40\nSeconds=7\n");
        program.start({});
        QTRY_VERIFY_WITH_TIMEOUT(program.calls().contains("on 7"), 10000);
        // Only a save at the close can bring it back.
        QVERIFY(QFile::remove(program.iniPath()));

        program.signal(signal);

        QCOMPARE(program.waitForExit(), 0);
        QCOMPARE(program.calls().last(), "off 7");
        const QString saved = QString::fromUtf8(program.settingsBytes());
        for (const char *line : {"[Settings1]", "Device=Pump", "Minutes=05", "Seconds=60",
                                 "[Settings2]", "Device=Fläkt", "Minutes=40", "Seconds=7"})
            QVERIFY2(saved.contains(QString::fromUtf8(line) + "\n"), qPrintable(saved));
    }

    void aReloadReadsTheSettingsAgainAndTheWindowRunsOn()
    {
        QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed");
        BuiltProgram program;
        program.environment().insert("QT_QPA_PLATFORM", "offscreen");
        program.startClockAt("2026-12-18 14:04:54");
        program.writeSettings("[Settings1]\nDevice=Pump\nMinutes=30\nSeconds=1\n");
        program.start({});
        QVERIFY(!program.waitForLine("Tillslag 1: Pump \\(id 7\\), minut \"30\"").isEmpty());

        program.writeSettings("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        program.signal(SIGHUP);
        QVERIFY(!program
                     .waitForLine("Inställningarna lästes om från .*Brisolva.ini; de gäller från "
                                  "nästa tillslag$")
                     .isEmpty());
        QVERIFY(!program.waitForLine("Tillslag 1: minut \"30\" → \"05\"$").isEmpty());
        QVERIFY(
            !program.waitForLine("14:05:00\\.\\d{3} Tillslag 1: Pump \\(id 7\\) på$").isEmpty());
        QVERIFY(!program.waitForLine("Tillslag 1: Pump \\(id 7\\) av efter 2 s$").isEmpty());
        QCOMPARE(program.process().state(), QProcess::Running);

        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY(program.settingsBytes().contains("Minutes=05\n"));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestWindowSignals)
#include "tst_windowsignals.moc"
