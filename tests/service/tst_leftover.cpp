// The built program killed while a device is on, and started again: the device gets its off at
// its due second, or at once when that has passed, in both modes.
#include "builtprogram.h"
#include "testmain.h"

#include <QDirIterator>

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
        // The record is written on a thread of its own: killed before it names the switching
        // itself, the entry still reads as written ahead, and the restart claims no run.
        QTRY_VERIFY(recordNames(killed.path("state"), false));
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

    void aStartSendsTheOffOfWhatItCannotCountOn_data()
    {
        QTest::addColumn<QString>("killedAt");
        QTest::addColumn<QString>("killWhen");
        QTest::addColumn<QString>("restartAt");
        QTest::addColumn<bool>("ahead"); // the record names the switching ahead at the kill
        QTest::addColumn<QString>("line");
        // Switched on at 14:05:00 by the killed run's clock.
        QTest::newRow("the restart's clock 1800 s behind")
            << "2026-12-18 14:04:59"
            << "Tillslag 1: Pump \\(id 7\\) på$"
            << "2026-12-18 13:35:00" << false
            << "Tillslag 1: Pump \\(id 7\\) kan ha lämnats på av en körning som slutade vid "
               "okänd tid; den slogs på 2026-12-18 14:05:00, 1[78]\\d\\d s efter klockan nu, som "
               "kan ha ställts tillbaka; slås av nu$";
        // Killed with the switching written ahead, and started again after it.
        QTest::newRow("killed before the switching, the restart after it")
            << "2026-12-18 14:04:50"
            << "Tillslag 1: Pump \\(id 7\\), minut"
            << "2026-12-18 14:05:02" << true
            << "Tillslag 1: Pump \\(id 7\\) skulle slås på 2026-12-18 14:05:00 av en körning "
               "som slutade vid okänd tid strax före eller efter det; slås av nu för säkerhets "
               "skull, räknas inte vidare$";
    }

    void aStartSendsTheOffOfWhatItCannotCountOn()
    {
        QFETCH(QString, killedAt);
        QFETCH(QString, killWhen);
        QFETCH(QString, restartAt);
        QFETCH(bool, ahead);
        QFETCH(QString, line);

        BuiltProgram killed;
        killed.writeSettings("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n");
        killed.startClockAt(killedAt);
        killed.start();
        QVERIFY(!killed.waitForLine(killWhen).isEmpty());
        // The record names the device before the kill.
        QTRY_VERIFY(recordNames(killed.path("state"), ahead));
        killed.signal(SIGKILL);
        QCOMPARE(killed.waitForExit(), -1);

        BuiltProgram next;
        next.environment().insert("XDG_CONFIG_HOME", killed.path("config"));
        next.environment().insert("XDG_STATE_HOME", killed.path("state"));
        next.startClockAt(restartAt);
        next.start();
        QVERIFY2(!next.waitForLine(line).isEmpty(), qPrintable(next.log()));
        QTRY_COMPARE_WITH_TIMEOUT(next.calls().filter(QRegularExpression("^(on|off)")),
                                  QStringList{"off 7"}, 5000);
        QTest::qWait(1500);
        next.signal(SIGTERM);
        QCOMPARE(next.waitForExit(), 0);
        // Neither a count taken over nor a switching off at its end.
        QVERIFY2(!next.log().contains("räknar vidare"), qPrintable(next.log()));
        QVERIFY2(!next.log().contains("av efter"), qPrintable(next.log()));
        QCOMPARE(next.calls().filter(QRegularExpression("^(on|off)")), QStringList{"off 7"});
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

private:
    // Whether a record of what is on under the state folder names the Pump, written ahead of
    // its switching or at it.
    static bool recordNames(const QString &state, bool ahead)
    {
        QDirIterator files(state, {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray record = file.readAll();
            if (record.contains("\"Pump\"") && record.contains("\"ahead\"") == ahead)
                return true;
        }
        return false;
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestLeftOver)
#include "tst_leftover.moc"
