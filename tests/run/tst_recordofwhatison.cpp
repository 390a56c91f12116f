// The record of what is on, as a run keeps it and as the next start takes it over: what a
// device may still be doing is named until its off is known to have arrived, an entry written
// ahead is told from a switching that happened, and a run-now is on the disk before the device
// goes on.
#include "channeltexts.h"
#include "logcapture.h"
#include "onentryprint.h"
#include "runfixture.h"
#include "runtexts.h"
#include "testmain.h"

#include <QRegularExpression>

namespace {
qint64 at(int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 18), QTime(14, minute, second, ms), Qt::UTC)
        .toMSecsSinceEpoch();
}

QStringList switchings(const QStringList &calls)
{
    return calls.filter(QRegularExpression("^(on|off) "));
}
} // namespace

class TestRecordOfWhatIsOn : public QObject, public RunFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        startFresh();
        m_devices->devices = {{7, "Pump"}, {3, "Fläkt"}};
    }

    void whatTheNextStartDoesWithAnEntry_data()
    {
        QTest::addColumn<OnEntry>("left");
        QTest::addColumn<QTime>("startAt");
        QTest::addColumn<QString>("line");

        const QString pump = ChannelTexts::device("Pump", 7);
        const QString leftOn = RunTexts::leftOn(ChannelTexts::caption(0), pump, {});
        QTest::newRow("switched on by a run whose clock was 1800 s ahead")
            << OnEntry{0, 7, "Pump", at(34, 58), at(35, 19)} << QTime(14, 4, 58)
            << RunTexts::leftOnClockSetBack(leftOn, "2026-12-18 14:34:58", 1800);
        QTest::newRow("switched on by a run whose clock was 10 s ahead")
            << OnEntry{0, 7, "Pump", at(5, 8), at(5, 29)} << QTime(14, 4, 58)
            << RunTexts::leftOnClockSetBack(leftOn, "2026-12-18 14:05:08", 10);
        const QString ahead =
            RunTexts::aheadLeftOn(ChannelTexts::caption(0), pump, "2026-12-18 14:05:00", {});
        QTest::newRow("written ahead, the restart after its on-time")
            << OnEntry{0, 7, "Pump", at(5, 0), at(5, 21), OnEntryKind::Ahead} << QTime(14, 5, 2)
            << ahead;
        QTest::newRow("written ahead, the restart before its on-time")
            << OnEntry{0, 7, "Pump", at(5, 0), at(5, 21), OnEntryKind::Ahead} << QTime(14, 4, 58)
            << ahead;
        QTest::newRow("switched off, the off not known to have arrived")
            << OnEntry{0, 7, "Pump", at(2, 0), at(2, 21), OnEntryKind::OffSent} << QTime(14, 4, 58)
            << RunTexts::leftOnOffResent(leftOn);
    }

    // Each is sent its off at once, and the channel shows "AV" rather than counting on.
    void whatTheNextStartDoesWithAnEntry()
    {
        QFETCH(OnEntry, left);
        QFETCH(QTime, startAt);
        QFETCH(QString, line);
        QVERIFY(!writeOnRecord(recordPath(), {left}));
        m_clock.set(QDateTime(QDate(2026, 12, 18), startAt, Qt::UTC));
        const LogCapture log;
        ProgramRun &run = started();
        QCOMPARE(switchings(m_devices->calls), QStringList{"off 7"});
        QVERIFY2(log.lines().count("warning: " + line) == 1, qPrintable(log.lines().join('\n')));
        QCOMPARE(run.status(0).statusText(), "AV");
        QCOMPARE(log.matching("av efter"), QStringList());
        // The library says nothing may be on: dealt with.
        QTRY_COMPARE(readLeftOver(recordPath()).entries, OnEntries());
    }

    // The run that was killed 2 s after it switched on by a clock 10 s ahead: the plug is off
    // before this run's own switching, which then runs its full count.
    void aClockBehindTheKilledRunsStillSwitchesOnceForItsCount()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n");
        QVERIFY(!writeOnRecord(recordPath(), {{0, 7, "Pump", at(5, 8), at(5, 29)}}));
        ProgramRun &run = started();
        QCOMPARE(switchings(m_devices->calls), QStringList{"off 7"});
        for (int second = 59; second < 60 + 22; ++second)
            tickAt(run, 14, 4 + second / 60, second % 60);
        QCOMPARE(switchings(m_devices->calls), QStringList({"off 7", "on 7", "off 7"}));
    }

    void anEntryWrittenAheadIsMarkedAndReplacedAtTheSwitching()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=2\n");
        ProgramRun &run = started();
        QTRY_COMPARE(readLeftOver(recordPath()).entries,
                     OnEntries({{0, 7, "Pump", at(5, 0), at(5, 3), OnEntryKind::Ahead}}));
        m_clock.setTime(14, 5, 0, 4);
        RunTestAccess::tick(run, 0);
        QTRY_COMPARE(readLeftOver(recordPath()).entries,
                     OnEntries({{0, 7, "Pump", at(5, 0, 4), at(5, 3)}}));
    }

    // As long as the library says that a device may be on, its off may not have arrived: the
    // next start must send it again.
    void aSwitchedOffDeviceStaysWhileTheLibrarySaysOneMayBeOn()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=1\n");
        m_devices->mayBeOn = true;
        ProgramRun &run = started();
        for (int second = 0; second <= 2; ++second)
            tickAt(run, 14, 5, second);
        QCOMPARE(switchings(m_devices->calls), QStringList({"on 7", "off 7"}));
        const OnEntries offSent{{0, 7, "Pump", at(5, 0), at(5, 2), OnEntryKind::OffSent}};
        QTRY_COMPARE(readLeftOver(recordPath()).entries, offSent);
        tickAt(run, 14, 5, 3);
        QTRY_COMPARE(readLeftOver(recordPath()).entries, offSent);

        m_devices->mayBeOn = false;
        tickAt(run, 14, 5, 4);
        QTRY_COMPARE(readLeftOver(recordPath()).entries, OnEntries());
    }

    void aStopWhileTheLibrarySaysADeviceMayBeOnLeavesItsEntry_data()
    {
        QTest::addColumn<bool>("mayBeOn");
        QTest::addColumn<OnEntries>("after");
        QTest::newRow("the off arrived") << false << OnEntries();
        QTest::newRow("the off not known to have arrived")
            << true << OnEntries{{0, 7, "Pump", at(5, 0), at(5, 21), OnEntryKind::OffSent}};
    }

    void aStopWhileTheLibrarySaysADeviceMayBeOnLeavesItsEntry()
    {
        QFETCH(bool, mayBeOn);
        QFETCH(OnEntries, after);
        writeIni("[Settings1]\nDevice=Pump\nMinutes=05\nSeconds=20\n");
        ProgramRun &run = started();
        tickAt(run, 14, 5, 0);
        tickAt(run, 14, 5, 1);
        m_devices->mayBeOn = mayBeOn;
        QCOMPARE(run.finish(false), std::nullopt);
        QCOMPARE(switchings(m_devices->calls), QStringList({"on 7", "off 7"}));
        QCOMPARE(readLeftOver(recordPath()).entries, after);
    }

    // A start whose off may not arrive either (the broker still away) keeps the entry, so that
    // a kill of that run in turn leaves it for the one after.
    void anOffSentAtTheStartStaysUntilTheLibrarySaysItArrived()
    {
        const OnEntries left{{0, 7, "Pump", at(2, 0), at(2, 21)}};
        QVERIFY(!writeOnRecord(recordPath(), left));
        m_devices->mayBeOn = true;
        ProgramRun &run = started();
        QCOMPARE(switchings(m_devices->calls), QStringList{"off 7"});
        const OnEntries offSent{{0, 7, "Pump", at(2, 0), at(2, 21), OnEntryKind::OffSent}};
        QTRY_COMPARE(readLeftOver(recordPath()).entries, offSent);
        tickAt(run, 14, 4, 59);
        QTRY_COMPARE(readLeftOver(recordPath()).entries, offSent);
        m_devices->mayBeOn = false;
        tickAt(run, 14, 5, 0);
        QTRY_COMPARE(readLeftOver(recordPath()).entries, OnEntries());
    }

    // Channel 1 switches on while its earlier device is still owed its off: both are named.
    void aDeviceOwedItsOffIsKeptBesideTheChannelsNextDevice()
    {
        writeIni("[Settings1]\nDevice=Fläkt\nMinutes=05\nSeconds=20\n");
        QVERIFY(!writeOnRecord(recordPath(), {{0, 7, "Pump", at(2, 0), at(2, 21)}}));
        m_devices->mayBeOn = true;
        ProgramRun &run = started();
        tickAt(run, 14, 5, 0);
        QCOMPARE(switchings(m_devices->calls), QStringList({"off 7", "on 3"}));
        const OnEntries both{{0, 3, "Fläkt", at(5, 0), at(5, 21)},
                             {0, 7, "Pump", at(2, 0), at(2, 21), OnEntryKind::OffSent}};
        QTRY_COMPARE(readLeftOver(recordPath()).entries, both);
    }

    void runNowIsOnTheDiskBeforeTheDeviceGoesOn()
    {
        writeIni("[Settings1]\nDevice=Pump\nMinutes=30\nSeconds=20\n");
        ProgramRun &run = started();
        OnEntries atTheOn;
        m_devices->onCall = [&](const QString &call) {
            if (call == "on 7")
                atTheOn = readLeftOver(recordPath()).entries;
        };
        run.runNow(0, "Home Assistant");
        settle(run);
        QCOMPARE(m_devices->calls, QStringList{"on 7"});
        QCOMPARE(atTheOn.size(), 1);
        QCOMPARE(atTheOn.first().deviceId, 7);
        QCOMPARE(atTheOn.first().kind, OnEntryKind::Ahead);
        QTRY_COMPARE(readLeftOver(recordPath()).entries,
                     OnEntries({{0, 7, "Pump", at(4, 58), at(5, 19)}}));
    }

    void runNowSwitchesOnWhenTheRecordCannotBeWritten()
    {
        // The record's folder is a plain file.
        QFile blocker(QFileInfo(recordPath()).absolutePath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        writeIni("[Settings1]\nDevice=Pump\nMinutes=30\nSeconds=1\n");
        ProgramRun &run = started();
        const LogCapture log;
        for (int time = 0; time < 2; ++time) {
            run.runNow(0, "Home Assistant");
            run.endNow(0, "Home Assistant");
        }
        settle(run);
        QCOMPARE(switchings(m_devices->calls), QStringList({"on 7", "off 7", "on 7", "off 7"}));
        QVERIFY2(log.matching(RunTexts::recordLate(ChannelTexts::caption(0))).size() == 1,
                 qPrintable(log.lines().join('\n')));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestRecordOfWhatIsOn)
#include "tst_recordofwhatison.moc"
