// The built program run as a service: no window and no display, the stored values, the log,
// stop signals, a reload, one instance per settings file.
#include "builtprogram.h"
#include "testmain.h"

#include <csignal>

namespace {
const QByteArray kSettings = "[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n"
                             "[Settings2]\nDevice=Fläkt\nMinutes=05\nSeconds=60\n";
const QString kStamp = QStringLiteral("2026-12-18 14:05:0\\d\\.\\d{3} ");
} // namespace

class TestHeadless : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!fakeTimeLibrary().isEmpty(), "libfaketime is not installed"); }

    void switchesTheStoredDevicesLogsThemAndLeavesTheSettingsAlone()
    {
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:58");
        program.start();

        QVERIFY(
            !program.waitForLine("^2026-12-18 14:05:00\\.\\d{3} Tillslag 1: Pump \\(id 7\\) på$")
                 .isEmpty());
        QVERIFY(!program.waitForLine("^" + kStamp + "Tillslag 2: Fläkt \\(id 3\\) på$").isEmpty());
        QVERIFY2(!program
                      .waitForLine("^2026-12-18 14:05:03\\.\\d{3} Tillslag 1: Pump \\(id 7\\) "
                                   "av efter 3 s$")
                      .isEmpty(),
                 qPrintable(program.log()));
        QCOMPARE(program.calls().filter(QRegularExpression("^(on|off)")),
                 QStringList({"on 7", "on 3", "off 7"}));

        // A stop while on switches off what is on.
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY2(program.log().contains(QRegularExpression(
                     "Tillslag 2: Fläkt \\(id 3\\) av efter \\d+ s; vid avslut")),
                 qPrintable(program.log()));
        QCOMPARE(program.calls().filter(QRegularExpression("^(on|off)")),
                 QStringList({"on 7", "on 3", "off 7", "off 3"}));
        QCOMPARE(program.settingsBytes(), kSettings);
    }

    // A settings file in the wrong folder otherwise shows only as channels that switch nothing.
    void tellsAtStartWhichSettingsFileIsRead_data()
    {
        QTest::addColumn<bool>("written");
        QTest::newRow("there") << true;
        QTest::newRow("missing") << false;
    }

    void tellsAtStartWhichSettingsFileIsRead()
    {
        QFETCH(bool, written);
        BuiltProgram program;
        if (written)
            program.writeSettings(kSettings);
        program.start();

        const QString line = "Inställningarna läses från " + program.iniPath() +
                             (written ? QString() : ", som inte finns än; standardvärdena gäller");
        QVERIFY2(!program.waitForLine(" " + QRegularExpression::escape(line) + "$").isEmpty(),
                 qPrintable(program.log()));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    void aStopWhileCountingThatOutlastsTheCountSwitchesOffAtTheNextTick_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("headless") << false;
        QTest::newRow("window") << true;
    }

    void aStopWhileCountingThatOutlastsTheCountSwitchesOffAtTheNextTick()
    {
        QFETCH(bool, window);
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:59");
        program.startFront(window);
        QVERIFY(!program.waitForLine("Tillslag 1: Pump \\(id 7\\) på$").isEmpty());

        program.signal(SIGSTOP);
        QTest::qWait(4000);
        program.signal(SIGCONT);

        QVERIFY2(!program
                      .waitForLine("Tillslag 1: Pump \\(id 7\\) av efter [4-6] s; tiden gick ut "
                                   "under uppehållet$",
                                   3000)
                      .isEmpty(),
                 qPrintable(program.log()));
        QVERIFY(
            program.log().contains(QRegularExpression("\\d s utan tick, från 2026-12-18 "
                                                      "14:05:0\\d till 2026-12-18 14:05:0\\d")));
        QCOMPARE(program.calls().filter(QRegularExpression("^(on|off) 7")),
                 QStringList({"on 7", "off 7"}));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    void aReloadAppliesFromTheNextSwitchingOn()
    {
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:57");
        program.start();
        QVERIFY(!program.waitForLine("Tillslag 1: Pump \\(id 7\\) på$").isEmpty());

        // Channel 1 runs on with its count; the next switching on uses the new values.
        const QByteArray changed = "[Settings1]\nDevice=Fläkt\nMinutes=06\nSeconds=1\n"
                                   "[Settings2]\nDevice=Fläkt\nMinutes=05\nSeconds=60\n";
        program.writeSettings(changed);
        program.signal(SIGHUP);
        QVERIFY(!program.waitForLine("Inställningarna lästes om från .*Brisolva.ini").isEmpty());
        QVERIFY(!program.waitForLine("Tillslag 1: Pump \\(id 7\\) av efter 3 s$").isEmpty());
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QCOMPARE(program.settingsBytes(), changed);
    }

    void aStartUpErrorIsPrintedAndSwitchesNothing()
    {
        BuiltProgram program;
        QFile::remove(program.path("bin/libTellUsbD101.so"));
        program.environment().insert("LD_LIBRARY_PATH", "/nonexistent");
        program.start();
        QCOMPARE(program.waitForExit(), 1);
        QVERIFY2(program.log().contains("brisolva: Enhetsbiblioteket kan inte användas."),
                 qPrintable(program.log()));
        QVERIFY(program.calls().isEmpty());
    }

    void aSecondInstanceIsRefusedAndAStaleLockTakenOver()
    {
        BuiltProgram first;
        first.writeSettings(kSettings);
        first.start();
        QTRY_VERIFY(first.calls().contains("count"));

        BuiltProgram second;
        second.environment().insert("XDG_CONFIG_HOME", first.path("config"));
        second.start();
        QCOMPARE(second.waitForExit(), 2);
        QVERIFY2(second.log().contains(QStringLiteral("PID %1").arg(first.pid())),
                 qPrintable(second.log()));
        QVERIFY(second.log().contains("systemctl --user stop brisolva"));
        QVERIFY(second.calls().isEmpty());
        QCOMPARE(first.process().state(), QProcess::Running);

        // A window is refused as well, in a message box that a stop signal closes.
        BuiltProgram window;
        window.environment().insert("XDG_CONFIG_HOME", first.path("config"));
        window.environment().insert("QT_QPA_PLATFORM", "offscreen");
        window.start({});
        QVERIFY(!window.waitForLine(QStringLiteral("PID %1").arg(first.pid())).isEmpty());
        window.signal(SIGTERM);
        QCOMPARE(window.waitForExit(), 2);
        QVERIFY(window.calls().isEmpty());

        first.signal(SIGKILL);
        first.waitForExit();
        BuiltProgram third;
        third.environment().insert("XDG_CONFIG_HOME", first.path("config"));
        third.start();
        QTRY_VERIFY(third.calls().contains("count"));
        third.signal(SIGTERM);
        QCOMPARE(third.waitForExit(), 0);
        QCOMPARE(first.settingsBytes(), kSettings);
    }

    void theLockIsHeldUntilTheLibraryHasUnloaded_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("headless") << false;
        QTest::newRow("window") << true;
    }

    // A library that still delivers owed commands as it unloads (MQTT's exit_wait) still
    // switches: a program started meanwhile on the same settings would be a second master.
    void theLockIsHeldUntilTheLibraryHasUnloaded()
    {
        QFETCH(bool, window);
        BuiltProgram first;
        first.writeSettings(kSettings);
        first.environment().insert("BRISOLVA_FAKE_UNLOAD_MS", "3000");
        if (window)
            first.environment().insert("QT_QPA_PLATFORM", "offscreen");
        const QStringList arguments = window ? QStringList{} : QStringList{"--headless"};
        first.start(arguments);
        QTRY_VERIFY(first.calls().contains("count"));
        first.signal(SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(first.calls().contains("unload"), 10000);
        QCOMPARE(first.process().state(), QProcess::Running);

        BuiltProgram second;
        second.environment().insert("XDG_CONFIG_HOME", first.path("config"));
        second.start();
        QCOMPARE(second.waitForExit(), 2);
        QVERIFY2(second.log().contains(QStringLiteral("PID %1").arg(first.pid())),
                 qPrintable(second.log()));
        QVERIFY(second.calls().isEmpty());

        QCOMPARE(first.waitForExit(), 0);
        BuiltProgram third;
        third.environment().insert("XDG_CONFIG_HOME", first.path("config"));
        third.start();
        QTRY_VERIFY(third.calls().contains("count"));
        third.signal(SIGTERM);
        QCOMPARE(third.waitForExit(), 0);
    }

    // Left by a program killed between making the lock file and writing its PID into it.
    void anEmptyLockIsTakenOver()
    {
        BuiltProgram program;
        QFile lock(program.path("config/Brisolva/Brisolva.ini.running"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        program.start();
        QTRY_VERIFY(program.calls().contains("count"));
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    // Under systemd stderr is a stream to the journal, which may go away and come back.
    void aLogReaderThatWentAwayStopsNothing()
    {
        BuiltProgram program;
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:59");
        program.start();
        program.process().closeReadChannel(QProcess::StandardError);
        QTRY_VERIFY_WITH_TIMEOUT(program.calls().contains("off 7"), 8000);
        QCOMPARE(program.process().state(), QProcess::Running);
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY(program.calls().contains("off 3"));
    }

    // A service has no use for the window's libraries, some 6 MiB resident.
    void mapsNoWindowLibrary()
    {
        BuiltProgram program;
        program.start();
        QTRY_VERIFY(program.calls().contains("count"));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.pid()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Core"));
        for (const char *library : {"libQt6Widgets", "libQt6Gui", "libX11", "libGL"})
            QVERIFY2(!mapped.contains(library), library);
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
    }

    void runsInItsOwnProcessWithoutTheHeadlessProgramBesideIt()
    {
        BuiltProgram program;
        QVERIFY(QFile::remove(program.path("bin/brisolva-headless")));
        program.writeSettings(kSettings);
        program.startClockAt("2026-12-18 14:04:59");
        program.start();
        QVERIFY(!program.waitForLine("Tillslag 1: Pump \\(id 7\\) på$").isEmpty());
        program.signal(SIGTERM);
        QCOMPARE(program.waitForExit(), 0);
        QVERIFY(program.calls().contains("off 3"));
    }

    void helpAndVersionInSwedish_data()
    {
        QTest::addColumn<QString>("run"); // the program started, in bin/
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << "brisolva"
                                << "--help"
                                << "Användning: brisolva [alternativ]";
        QTest::newRow("--version") << "brisolva"
                                   << "--version"
                                   << "Brisolva 1.00";
        // The help names the program that was run.
        QTest::newRow("brisolva-headless --help") << "brisolva-headless"
                                                  << "--help"
                                                  << "Användning: brisolva-headless [alternativ]";
    }

    void helpAndVersionInSwedish()
    {
        QFETCH(QString, run);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        BuiltProgram program;
        QProcess process;
        process.setProcessEnvironment(program.environment());
        endWithThisProcess(process);
        process.start(program.path("bin/" + run), {option});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(out.contains(expected), qPrintable(out));
        if (option == "--help")
            QVERIFY(out.contains("--headless") && out.contains("SIGHUP"));
        QVERIFY(program.calls().isEmpty());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
