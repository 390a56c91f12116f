// The window program closes on a shutdown, a Ctrl-C or a logout as on its close button: the
// settings are saved, the device still on is switched off, and the exit is a normal one.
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
        QTest::newRow("SIGHUP") << int(SIGHUP);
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
};

BRISOLVA_TEST_GUILESS_MAIN(TestWindowSignals)
#include "tst_windowsignals.moc"
