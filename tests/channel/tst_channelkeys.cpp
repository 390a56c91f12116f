// A channel with schedule keys, on the fake clock: the seconds it switches on, a pause, and a
// switching made up after a gap.
#include "channel.h"
#include "channeltexts.h"
#include "fakeclock.h"
#include "fakeswitcher.h"
#include "logcapture.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// 2026-12-18, a Friday, in UTC.
QDateTime at(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second), Qt::UTC);
}

// Takes its texts in an order of its own: Every comes second here but fourth in the array, which
// has to follow the numbers of ScheduleKey because it is indexed with int(key). An empty text is
// accepted for each key.
ScheduleKeys keysOf(const QString &paused, const QString &every, const QString &hours,
                    const QString &days, const QString &catchUp = {})
{
    ScheduleKeys keys;
    const std::array texts{paused, hours, days, every, catchUp};
    for (const ScheduleKey key : kScheduleKeys) {
        // A value in the result means the text was refused. Aborting keeps a mistyped row from
        // running with half-read keys. at() checks the index, so a key beyond these five texts
        // throws instead of reading past the array.
        if (readScheduleKey(keys, key, texts.at(int(key))))
            qFatal("a test's key is refused");
    }
    return keys;
}
} // namespace

// Every test builds its own clock, switcher and channel, so no pause, count or recorded call
// passes from one row to the next.
class TestChannelKeys : public QObject
{
    Q_OBJECT

private slots:
    void switchesOnTheKeysSeconds_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<ScheduleKeys>("keys");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("switches");

        // With minute 05 this gives 05, 20, 35 and 50 past each hour from 6 to 20, Monday to
        // Friday.
        const ScheduleKeys pump = keysOf("", "15", "6-20", "1-5");
        QTest::newRow("no keys, its minute") << "05" << ScheduleKeys() << at(18, 14, 5, 0) << true;
        QTest::newRow("no keys, another") << "05" << ScheduleKeys() << at(18, 14, 20, 0) << false;
        QTest::newRow("pump, its minute") << "05" << pump << at(18, 6, 5, 0) << true;
        // The last hour counts to its end: 20 is within 6-20, and 50 - 5 = 45 is a multiple of 15.
        QTest::newRow("pump, a quarter on") << "05" << pump << at(18, 20, 50, 0) << true;
        QTest::newRow("pump, second 1") << "05" << pump << at(18, 6, 20, 1) << false;
        QTest::newRow("pump, between") << "05" << pump << at(18, 6, 10, 0) << false;
        QTest::newRow("pump, before its hours") << "05" << pump << at(18, 5, 50, 0) << false;
        QTest::newRow("pump, after its hours") << "05" << pump << at(18, 21, 5, 0) << false;
        QTest::newRow("pump, Saturday") << "05" << pump << at(19, 12, 5, 0) << false;
        QTest::newRow("pump, Monday") << "05" << pump << at(21, 12, 35, 0) << true;
        // The series starts anew at minute 30 of each hour, giving 30 and 50. It does not run on
        // into the next hour, where 50 + 20 would give minute 10.
        QTest::newRow("every 20 from minute 30, before it")
            << "30" << keysOf("", "20", "", "") << at(18, 3, 10, 0) << false;
        QTest::newRow("every 20 from minute 30, after it")
            << "30" << keysOf("", "20", "", "") << at(18, 3, 50, 0) << true;
        QTest::newRow("hours past midnight")
            << "00" << keysOf("", "", "22-2", "") << at(18, 1, 0, 0) << true;
        // The text is 5, not 05. Even with Every at 1 and the clock at minute 5 nothing switches,
        // so Every does not rescue a minute text that fails to match.
        QTest::newRow("a minute that never matches")
            << "5" << keysOf("", "1", "", "") << at(18, 3, 5, 0) << false;
        QTest::newRow("paused") << "05" << keysOf("yes", "", "", "") << at(18, 14, 5, 0) << false;
        // A pause that ends one second after the switching still covers it. The next row ends at
        // 14:05:00 itself and switches: the end is the first second no longer paused.
        QTest::newRow("paused until later")
            << "05" << keysOf("2026-12-18T14:05:01", "", "", "") << at(18, 14, 5, 0) << false;
        QTest::newRow("paused until then")
            << "05" << keysOf("2026-12-18T14:05", "", "", "") << at(18, 14, 5, 0) << true;
    }

    // Keys and device are in place before the single tick, so the calls show what that one second
    // decides.
    void switchesOnTheKeysSeconds()
    {
        QFETCH(QString, minutes);
        QFETCH(ScheduleKeys, keys);
        QFETCH(QDateTime, time);
        QFETCH(bool, switches);
        FakeClock clock(time);
        FakeSwitcher switcher;
        Channel channel(switcher, clock, "Tillslag 1");
        channel.setMinuteText(minutes);
        channel.setDuration(3);
        channel.setKeys(keys);
        channel.setSelectedDevice(7, "Pump");
        const LogCapture log;
        channel.runTickStep();
        QCOMPARE(switcher.calls(), switches ? QStringList{"on 7"} : QStringList());
    }

    // A pause holds back new switchings but lets a running count reach its off; otherwise pausing
    // would leave the device on.
    void aPauseDoesNotCutACountShort()
    {
        FakeClock clock(at(18, 14, 5, 0));
        FakeSwitcher switcher;
        Channel channel(switcher, clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setDuration(2);
        channel.setSelectedDevice(7, "Pump");
        const LogCapture log;
        channel.runTickStep();
        channel.setKeys(keysOf("yes", "", "", ""));
        // Three ticks for a duration of 2: the off comes one second after the duration, as with
        // the 21 s for a duration of 20 in the gap test.
        for (int tick = 1; tick <= 3; ++tick) {
            clock.advance(1000);
            channel.runTickStep();
        }
        QCOMPARE(switcher.calls(), QStringList({"on 7", "off 7"}));
        // And the next hour's does not come.
        clock.set(at(18, 15, 5, 0));
        // 15:05:00 matches minute 05, so only the pause still in force keeps a second on out of
        // the list.
        channel.runTickStep();
        QCOMPARE(switcher.calls(), QStringList({"on 7", "off 7"}));
    }

    // A gap from 14:04:30 to 14:06:10 passes over the switching of 14:05:00, 70 s before.
    void aSwitchingMissedInAGapIsMadeUpWithinCatchUp_data()
    {
        QTest::addColumn<QString>("catchUp");
        QTest::addColumn<QString>("paused");
        QTest::addColumn<bool>("countingBefore"); // a count ran out in the gap
        QTest::addColumn<bool>("madeUp");

        QTest::newRow("no CatchUp") << ""
                                    << "" << false << false;
        // From 14:05:00 to 14:06:10 is 70 s, so a CatchUp of 70 still reaches the switching and 69
        // does not.
        QTest::newRow("just within") << "70"
                                     << "" << false << true;
        QTest::newRow("well within") << "3600"
                                     << "" << false << true;
        QTest::newRow("a second short") << "69"
                                        << "" << false << false;
        QTest::newRow("paused") << "300"
                                << "yes" << false << false;
        // The pause is over when the gap ends, but it covered 14:05:00. What counts is the missed
        // second, not the time of making up.
        QTest::newRow("paused past the switching") << "300"
                                                   << "2026-12-18T14:05:01" << false << false;
        // Switched on at 14:04:30 for 20 s, the count ends before 14:05:00, so the switching is
        // not hidden behind a running count.
        QTest::newRow("a count that ran out first") << "300"
                                                    << "" << true << true;
    }

    void aSwitchingMissedInAGapIsMadeUpWithinCatchUp()
    {
        QFETCH(QString, catchUp);
        QFETCH(QString, paused);
        QFETCH(bool, countingBefore);
        QFETCH(bool, madeUp);
        FakeClock clock(at(18, 14, 4, 30));
        FakeSwitcher switcher;
        Channel channel(switcher, clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setDuration(20);
        channel.setSelectedDevice(7, "Pump");
        channel.setKeys(keysOf(paused, "", "", "", catchUp));
        // Comes before the spy and the log capture, so they see only what the gap causes. The
        // switcher still records this on.
        if (countingBefore)
            channel.switchOnNow();
        QSignalSpy made(&channel, &Channel::madeUp);
        const LogCapture log;
        clock.advance(100'000);
        // The first second without a tick is the one after 14:04:30; 100 s on from there the clock
        // stands at 14:06:10.
        const qint64 from = at(18, 14, 4, 31).toSecsSinceEpoch();
        const qint64 to = at(18, 14, 6, 10).toSecsSinceEpoch();
        channel.passMissedSeconds(from, to);

        // The old count's off has to precede the made-up on; the other way round the device would
        // end up off.
        QStringList calls = countingBefore ? QStringList{"on 7", "off 7"} : QStringList();
        if (madeUp)
            calls << "on 7";
        QCOMPARE(switcher.calls(), calls);
        QCOMPARE(made.count(), madeUp ? 1 : 0);
        const QString line =
            ChannelTexts::madeUp("Tillslag 1", "2026-12-18 14:05:00", catchUp.toInt());
        QCOMPARE(log.matching(line).size(), madeUp ? 1 : 0);
        // Without a making up the spy is empty, and made.at(0) would have nothing to read.
        if (!madeUp)
            return;
        QCOMPARE(made.at(0).at(0).toLongLong(), at(18, 14, 5, 0).toSecsSinceEpoch());
        // For the full duration, from now.
        QCOMPARE(channel.count(), 20);
        QCOMPARE(*channel.offDueSecond(), to + 21);
    }

    // What the start asks: the last switching within CatchUp before now.
    void toMakeUp_data()
    {
        QTest::addColumn<QString>("every");
        QTest::addColumn<QString>("catchUp");
        QTest::addColumn<QDateTime>("since"); // the last run's end
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("missed"); // invalid: none

        const QDateTime none;
        // An hour back from 14:40 holds 13:50, 14:05, 14:20 and 14:35, and only the latest is
        // wanted.
        QTest::newRow("the last of several")
            << "15"
            << "3600" << at(18, 13, 0, 0) << at(18, 14, 40, 0) << at(18, 14, 35, 0);
        QTest::newRow("before the last run ended")
            << "15"
            << "3600" << at(18, 14, 35, 0) << at(18, 14, 40, 0) << none;
        // 60 s back from 14:06:01 is 14:05:01, one second too late for 14:05:00. The next row asks
        // a second earlier and reaches it.
        QTest::newRow("just outside the window")
            << ""
            << "60" << at(18, 13, 0, 0) << at(18, 14, 6, 1) << none;
        QTest::newRow("the window's first second")
            << ""
            << "60" << at(18, 13, 0, 0) << at(18, 14, 6, 0) << at(18, 14, 5, 0);
        QTest::newRow("this very second")
            << ""
            << "1" << at(18, 14, 0, 0) << at(18, 14, 5, 0) << at(18, 14, 5, 0);
    }

    void toMakeUp()
    {
        QFETCH(QString, every);
        QFETCH(QString, catchUp);
        QFETCH(QDateTime, since);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, missed);
        FakeClock clock(now);
        FakeSwitcher switcher;
        Channel channel(switcher, clock, "Tillslag 1");
        channel.setMinuteText("05");
        channel.setKeys(keysOf("", every, "", "", catchUp));
        // The last run's final second is already dealt with, so the search starts one later. The
        // end is exclusive, so now + 1 lets a switching at now itself be found.
        const std::optional<qint64> found = channel.toMakeUp(
            since.toSecsSinceEpoch() + 1, now.toSecsSinceEpoch() + 1, now.toSecsSinceEpoch());
        QCOMPARE(found, missed.isValid() ? std::optional(missed.toSecsSinceEpoch()) : std::nullopt);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestChannelKeys)
#include "tst_channelkeys.moc"
