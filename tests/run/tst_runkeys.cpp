// The schedule keys in the program's run: read from the file at start and at a reload, refused
// with file and line, changed from outside and saved at once, told to the window once, and
// CatchUp at start against the stamp of the last run.
#include "channeltexts.h"
#include "logcapture.h"
#include "runfixture.h"
#include "runstamp.h"
#include "runtexts.h"
#include "testmain.h"

#include <QSignalSpy>

namespace {
// Channels are counted from 0 in the code and from 1 in the file and the texts: index 0 is section
// [Settings1] and is captioned "Tillslag 1".
const QString kFirst = ChannelTexts::caption(0);

// Milliseconds in UTC on the one day these tests play on, so a stamp made here can be compared
// with what the run writes by its own test clock.
qint64 msAt(int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, 18), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}
} // namespace

class TestRunKeys : public QObject, public RunFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        startFresh();
        m_devices->devices = {{7, "Pump"}, {3, "Fläkt"}};
    }

    // With Minutes=05, Every=15 gives minutes 05, 20, 35 and 50, and Hours=14 keeps those of one
    // hour.
    void theFilesKeysSwitchAsTheySay()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\nEvery=15\nHours=14\n");
        // The capture has to exist before the start, as the line looked for is logged while the
        // run starts.
        const LogCapture log;
        ProgramRun &run = started();
        QCOMPARE(
            log.matching("nästa tillslag 2026-12-18 14:05:00 (var 15:e minut, timmarna 14)").size(),
            1);
        const QString origin = QDir::toNativeSeparators(iniPath());
        QVERIFY(run.startProblems().contains(RunTexts::everyNotice(kFirst, 15, origin)));
        QVERIFY(run.startProblems().contains(RunTexts::hoursNotice(kFirst, "14", origin)));
        // The ticks at second 1 and 2 let the count of Seconds=1 run out, so the off is sent
        // before the next on at 14:20:00.
        for (const auto &[minute, second] : {std::pair{5, 0}, {5, 1}, {5, 2}, {20, 0}})
            tickAt(run, 14, minute, second);
        tickAt(run, 14, 20, 1);
        tickAt(run, 14, 20, 2);
        // Minute 05 fits but hour 15 is outside Hours=14, so this tick must add no fifth call to
        // the list below.
        tickAt(run, 15, 5, 0);
        QCOMPARE(m_devices->calls, QStringList({"on 7", "off 7", "on 7", "off 7"}));
        // The quarters of hour 14 are over at 15:05, so the next one is tomorrow's first, 14:05,
        // and not 14:20.
        QCOMPARE(run.nextSwitching(0)->toString("yyyy-MM-dd HH:mm:ss"), "2026-12-19 14:05:00");
    }

    void aRefusedKeyAtStartIsToldWithFileAndLine()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\n; a comment\nHours=25\nSeconds=1\n");
        const LogCapture log;
        ProgramRun &run = started();
        // The 5 counts each line of the file, the section header and the comment too: header 1,
        // Device 2, Minutes 3, comment 4, Hours 5.
        const QString line = RunTexts::keyRefusedAtStart(
            RunTexts::keyPlace(QDir::toNativeSeparators(iniPath()), "Settings1", 5), "Hours",
            RunTexts::quoted("25"), ChannelTexts::noSuchHour(25));
        QCOMPARE(log.matching("Hours="), QStringList{"warning: " + line});
        QVERIFY(run.startProblems().contains(line));
        // As if the key were absent.
        tickAt(run, 15, 5, 0);
        // An on in hour 15 shows that the refused Hours limits nothing. The off is missing because
        // only a single tick was given.
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
    }

    // A refused key costs only itself: Hours stays at 14 from the start, while Days=1-5 from the
    // same reread file is taken.
    void aRefusedKeyAtAReloadKeepsTheLastGoodValue()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\nHours=14\n");
        ProgramRun &run = started();
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\nHours=morning\nDays=1-5\n");
        QSignalSpy problems(&run, &ProgramRun::problemsFound);
        const LogCapture log;
        // The checks that follow do not wait, so the log line, the signal and the new keys must
        // all be there when reload() returns.
        run.reload();
        const QString line = RunTexts::keyRefusedAtReload(
            RunTexts::keyPlace(QDir::toNativeSeparators(iniPath()), "Settings1", 5), "Hours",
            RunTexts::quoted("morning"), ChannelTexts::notANumberOrRange("morning"));
        QCOMPARE(log.matching("Hours="), QStringList{"warning: " + line});
        // Stops the test here if nothing was told; at(0) on an empty spy would be out of range.
        QVERIFY(problems.count() >= 1);
        QCOMPARE(problems.at(0).at(0).toStringList(), QStringList{line});
        QCOMPARE(scheduleKeyText(run.scheduleKeys(0), ScheduleKey::Hours), "14");
        QCOMPARE(scheduleKeyText(run.scheduleKeys(0), ScheduleKey::Days), "1-5");
        // Were Hours dropped instead of kept, minute 05 of hour 15 would switch the pump on.
        tickAt(run, 15, 5, 0);
        QCOMPARE(m_devices->calls, QStringList());
    }

    void aPauseFromOutsideIsSavedAtOnceAndShownOnce()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        ProgramRun &run = started();
        QSignalSpy problems(&run, &ProgramRun::problemsFound);
        // Returns true when the value is taken. The name of the sender is passed along because the
        // notice and the refusal line both quote it.
        QVERIFY(run.changeScheduleKey(0, QLatin1String("Paused"), "2026-12-18T16:00",
                                      "Home Assistant"));
        // Waited for, since the save may end after the call has returned. The key is added at the
        // end of its section and the other bytes stay as they were.
        QTRY_COMPARE(iniBytes(), QByteArray("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n"
                                            "Paused=2026-12-18T16:00\n"));
        const QString notice = RunTexts::pausedNotice(
            kFirst, RunTexts::pausedUntil("2026-12-18 16:00"), "Home Assistant");
        QTRY_COMPARE(problems.count(), 1);
        QCOMPARE(problems.at(0).at(0).toStringList(), QStringList{notice});
        // The pause ends at 16:00, and the first minute 05 after that is 16:05:00. The ticks at
        // 14:05 and 15:05 fall inside the pause and switch nothing.
        QCOMPARE(run.nextSwitching(0)->toString("yyyy-MM-dd HH:mm:ss"), "2026-12-18 16:05:00");
        tickAt(run, 14, 5, 0);
        tickAt(run, 15, 5, 0);
        QCOMPARE(m_devices->calls, QStringList());
        tickAt(run, 16, 5, 0);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});

        // Refused: nothing changes, nothing is saved, nothing more is shown.
        const QByteArray saved = iniBytes();
        const LogCapture log;
        // 7 does not divide the 60 minutes of an hour evenly, as 15 does, so the value is refused
        // and the warning names the sender.
        QVERIFY(!run.changeScheduleKey(0, QLatin1String("Every"), "7", "Home Assistant"));
        QCOMPARE(log.matching("Every="),
                 QStringList{"warning: " +
                             RunTexts::keyRefusedFrom(kFirst, "Every", RunTexts::quoted("7"),
                                                      "Home Assistant",
                                                      ChannelTexts::everyNotADivisor())});
        // 06 would be a good minute, but Minutes is not a key that this call changes, so the name
        // alone gets it refused.
        QVERIFY(!run.changeScheduleKey(0, QLatin1String("Minutes"), "06", "Home Assistant"));
        QCOMPARE(iniBytes(), saved);
        QCOMPARE(problems.count(), 1);
        // Resumed: saved as absent.
        QVERIFY(run.changeScheduleKey(0, QLatin1String("Paused"), "", "Home Assistant"));
        // An empty text clears the key. Its line stays in the file with nothing after the equals
        // sign, which is read as no pause.
        QTRY_VERIFY(iniBytes().contains("Paused=\n"));
        QCOMPARE(run.scheduleKeys(0).paused.kind, SchedulePause::Kind::None);
    }

    // The last run's stamp says when it last ran; the start is at 14:06:10, and the switching of
    // 14:05:00 came 70 s before.
    void catchUpAtStart_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<qint64>("lastRan"); // -1: no stamp
        QTest::addColumn<bool>("madeUp");

        // Each row's keys are added to a channel with Minutes=05 and Seconds=20. A switching is
        // made up when it is at most CatchUp seconds old and later than the stamp.
        QTest::newRow("within CatchUp") << "CatchUp=300\n" << msAt(14, 4, 30) << true;
        QTest::newRow("no stamp") << "CatchUp=300\n" << qint64(-1) << true;
        // The limit itself counts as within: 70 s late passes with CatchUp=70, and fails with 69
        // in the next row.
        QTest::newRow("just within") << "CatchUp=70\n" << msAt(14, 4, 30) << true;
        QTest::newRow("outside CatchUp") << "CatchUp=69\n" << msAt(14, 4, 30) << false;
        QTest::newRow("no CatchUp") << "" << msAt(14, 4, 30) << false;
        // A stamp equal to the switching's own second means that the last run did it, so it is not
        // done twice.
        QTest::newRow("the last run switched it") << "CatchUp=300\n" << msAt(14, 5, 0) << false;
        // In this row and the next the keys rule out 14:05 itself, so there was no switching to
        // miss.
        QTest::newRow("paused") << "CatchUp=300\nPaused=yes\n" << msAt(14, 4, 30) << false;
        QTest::newRow("not in its hours") << "CatchUp=300\nHours=15\n" << msAt(14, 4, 30) << false;
    }

    void catchUpAtStart()
    {
        QFETCH(QString, keys);
        QFETCH(qint64, lastRan);
        QFETCH(bool, madeUp);
        writeIni(("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n" + keys).toUtf8());
        const QString stamp = runStampPath(recordPath());
        // The stamp lies in the same folder as the record, under a fixed name.
        QCOMPARE(stamp, QDir(QFileInfo(recordPath()).path()).filePath("ran.json"));
        if (lastRan >= 0)
            QCOMPARE(writeRunStamp(stamp, lastRan), std::nullopt);
        m_clock.setTime(14, 6, 10);
        // Built by hand rather than with started(), so that the spy is connected before start()
        // and hears what is told during it.
        std::unique_ptr<ProgramRun> run = makeRun();
        QSignalSpy outcomes(run.get(), &ProgramRun::switchingOutcome);
        const LogCapture log;
        QCOMPARE(run->start(), std::nullopt);
        RunTestAccess::stopTicks(*run);
        settle(*run);
        QCOMPARE(m_devices->calls, madeUp ? QStringList{"on 7"} : QStringList());
        // The signal can carry outcomes of other kinds, so only those marked MadeUp are counted.
        QList<SwitchingOutcome> made;
        for (const QList<QVariant> &told : std::as_const(outcomes)) {
            const auto outcome = told.at(0).value<SwitchingOutcome>();
            if (outcome.kind == SwitchingOutcome::Kind::MadeUp)
                made.append(outcome);
        }
        QCOMPARE(made.size(), madeUp ? 1 : 0);
        QCOMPARE(log.matching("missades; det görs nu").size(), madeUp ? 1 : 0);
        if (madeUp) {
            QCOMPARE(made.at(0).channel, 0);
            QCOMPARE(made.at(0).seconds, 20);
            QCOMPARE(log.matching("tillslaget 2026-12-18 14:05:00 missades; det görs nu").size(),
                     1);
            // The made-up switching gets its full 20 s; the 70 s it came late are not taken off.
            QCOMPARE(run->status(0).statusText(), "20");
        }
        // The start is stamped, and the stop too.
        QTRY_COMPARE(readRunStamp(stamp), std::optional(msAt(14, 6, 10)));
        // The clock is moved so that the stop's stamp differs from the start's. It is read without
        // waiting: finish() must have written it before it returns.
        m_clock.setTime(14, 7, 0);
        QCOMPARE(run->finish(false), std::nullopt);
        QCOMPARE(readRunStamp(stamp), std::optional(msAt(14, 7, 0)));
    }

    // Hours= and Paused= with nothing after them count as absent, so the plan line has no schedule
    // part and the start has no notice to show.
    void noKeysLeaveThePlanLineAsItWas()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\nHours=\nPaused=\n");
        const LogCapture log;
        ProgramRun &run = started();
        QCOMPARE(log.matching("Tillslag 1:"),
                 QStringList{"info: " + RunTexts::plan(kFirst, ChannelTexts::device("Pump", 7),
                                                       RunTexts::quoted("05"), 1,
                                                       "2026-12-18 14:05:00")});
        QCOMPARE(run.startProblems(), QStringList());
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestRunKeys)
#include "tst_runkeys.moc"
