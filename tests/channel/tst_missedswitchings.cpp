#include "fakeclock.h"
#include "missedswitchings.h"
#include "schedulekeys.h"
#include "testmain.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>

#include <array>

namespace {
qint64 utcSecond(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
}

QString text(const MissedSwitchings &missed)
{
    if (missed.count == 0)
        return QStringLiteral("none");
    const auto at = [](qint64 second) {
        return QDateTime::fromSecsSinceEpoch(second, Qt::UTC).toString(Qt::ISODate);
    };
    return QStringLiteral("%1 from %2 to %3")
        .arg(missed.count)
        .arg(at(missed.firstSecond), at(missed.lastSecond));
}

// Every second 00 of each minute in [from, to), found by looking at the clock's local time
// every `step` seconds of UTC: 60 where every offset in the stretch is whole minutes, else 1.
std::array<MissedSwitchings, 60> walk(const Clock &clock, qint64 from, qint64 to, int step)
{
    std::array<MissedSwitchings, 60> found{};
    for (qint64 s = (from + step - 1) / step * step; s < to; s += step) {
        const QTime time = clock.localAt(s * 1000).time();
        if (time.second() != 0)
            continue;
        MissedSwitchings &missed = found[time.minute()];
        if (missed.count++ == 0)
            missed.firstSecond = s;
        missed.lastSecond = s;
    }
    return found;
}

// How the channel counted before: minute by minute, and an hour on after each match.
MissedSwitchings hourlyWalk(const Clock &clock, int minute, qint64 from, qint64 to)
{
    MissedSwitchings missed;
    for (qint64 s = (from + 59) / 60 * 60; s < to; s += 60) {
        const QTime time = clock.localAt(s * 1000).time();
        if (time.minute() != minute || time.second() != 0)
            continue;
        if (missed.count++ == 0)
            missed.firstSecond = s;
        missed.lastSecond = s;
        s += 59 * 60;
    }
    return missed;
}

// The keyed times the slow way: each UTC minute looked at in local time, by the clock's own
// reading of hour, weekday and minute.
MissedSwitchings keyedWalk(const Clock &clock, int minute, const ScheduleKeys &keys, qint64 from,
                           qint64 to)
{
    MissedSwitchings missed;
    for (qint64 s = (from + 59) / 60 * 60; s < to; s += 60) {
        const QDateTime local = clock.localAt(s * 1000);
        const QTime time = local.time();
        if (time.second() != 0 || time.minute() < minute ||
            (time.minute() - minute) % keys.every != 0 || !keys.hasHour(time.hour()) ||
            !keys.hasDay(local.date().dayOfWeek()))
            continue;
        if (missed.count++ == 0)
            missed.firstSecond = s;
        missed.lastSecond = s;
    }
    return missed;
}

// A zone of +01:00 that moves to +01:30 at a second of the test's choice, whose zone data tells
// of that change somewhere else, or not at all.
class MisinformedClock final : public Clock
{
public:
    MisinformedClock(qint64 changeSecond, std::optional<qint64> toldSecond)
        : m_change(changeSecond), m_told(toldSecond)
    {
    }

    QDateTime now() const override { return localAt(m_change * 1000); }
    qint64 monotonicMs() const override { return 0; }
    QDateTime localAt(qint64 ms) const override
    {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC,
                                              ms < m_change * 1000 ? 3600 : 5400);
    }
    std::optional<qint64> nextOffsetChange(qint64 ms) const override
    {
        if (m_told && ms < *m_told * 1000)
            return *m_told * 1000;
        return std::nullopt;
    }

private:
    qint64 m_change;
    std::optional<qint64> m_told;
};
} // namespace

// The switchings a gap passed over, counted without walking it.
class TestMissedSwitchings : public QObject
{
    Q_OBJECT

private slots:
    void equalsAWalkOfTheGap_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("step");
        // Whether every offset change in the stretch is whole hours, where the old walk with
        // its hour's step was right.
        QTest::addColumn<bool>("wholeHours");

        const qint64 day = 86'400;
        QTest::newRow("UTC") << QByteArray("UTC") << utcSecond(2026, 12, 18, 13, 59, 47) << 3 * day
                             << 60 << true;
        QTest::newRow("starts on a switching, ends on the next")
            << QByteArray("UTC") << utcSecond(2026, 12, 18, 14, 5) << 3600LL << 60 << true;
        QTest::newRow("shorter than a minute")
            << QByteArray("UTC") << utcSecond(2026, 12, 18, 14, 4, 30) << 45LL << 60 << true;
        QTest::newRow("empty") << QByteArray("UTC") << utcSecond(2026, 12, 18, 14, 5) << 0LL << 60
                               << true;
        QTest::newRow("spring forward")
            << QByteArray("Europe/Stockholm") << utcSecond(2026, 3, 28, 0, 0, 13) << 3 * day << 60
            << true;
        QTest::newRow("fall back") << QByteArray("Europe/Stockholm")
                                   << utcSecond(2026, 10, 24, 0, 0, 59) << 3 * day << 60 << true;
        QTest::newRow("half-hour offset")
            << QByteArray("Asia/Kolkata") << utcSecond(2026, 6, 1, 0, 0, 1) << 2 * day << 60
            << true;
        QTest::newRow("half-hour offset, fall back")
            << QByteArray("America/St_Johns") << utcSecond(2026, 10, 31) << 3 * day << 60 << true;
        QTest::newRow("a day skipped")
            << QByteArray("Pacific/Apia") << utcSecond(2011, 12, 28) << 4 * day << 60 << true;
        QTest::newRow("half-hour daylight saving ends")
            << QByteArray("Australia/Lord_Howe") << utcSecond(2026, 4, 3, 0, 0, 31) << 3 * day << 60
            << false;
        QTest::newRow("half-hour daylight saving begins")
            << QByteArray("Australia/Lord_Howe") << utcSecond(2026, 10, 2) << 3 * day << 60
            << false;
        QTest::newRow("moved by a quarter of an hour")
            << QByteArray("Asia/Kathmandu") << utcSecond(1985, 12, 30) << 4 * day << 60 << false;
        QTest::newRow("moved by half an hour")
            << QByteArray("America/Caracas") << utcSecond(2016, 4, 30) << 3 * day << 60 << false;
        QTest::newRow("an offset with seconds")
            << QByteArray("Africa/Monrovia") << utcSecond(1972, 1, 5, 0, 0, 7) << 4 * day << 1
            << false;
    }

    void equalsAWalkOfTheGap()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, from);
        QFETCH(qint64, seconds);
        QFETCH(int, step);
        QFETCH(bool, wholeHours);
        const QTimeZone timeZone(zone);
        QVERIFY2(timeZone.isValid(), "the time zone database (tzdata) is missing");
        const FakeClock clock(QDateTime::fromSecsSinceEpoch(from, timeZone));
        const qint64 to = from + seconds;

        const std::array<MissedSwitchings, 60> walked = walk(clock, from, to, step);
        for (int minute = 0; minute < 60; ++minute) {
            const QString counted = text(missedSwitchings(clock, minute, from, to));
            const QString label = QStringLiteral("minute %1: ").arg(minute);
            QCOMPARE(label + counted, label + text(walked[minute]));
            if (wholeHours)
                QCOMPARE(label + counted, label + text(hourlyWalk(clock, minute, from, to)));
        }
    }

    void countsEverySecondZeroOfTheMinute_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("byTheHourlyWalk");

        // Each hour of UTC has one 02:05 or 03:05, though 02:05 never comes on the day.
        QTest::newRow("spring forward")
            << QByteArray("Europe/Stockholm") << utcSecond(2026, 3, 28) << utcSecond(2026, 3, 31)
            << 5 << "72 from 2026-03-28T00:05:00Z to 2026-03-30T23:05:00Z"
            << "72 from 2026-03-28T00:05:00Z to 2026-03-30T23:05:00Z";
        // 02:00 daylight time becomes 01:30: 01:45 comes twice, half an hour apart, and a
        // ticking channel switches at both. An hour on after the first, the old walk missed the
        // second.
        QTest::newRow("a half hour again")
            << QByteArray("Australia/Lord_Howe") << utcSecond(2026, 4, 4, 14)
            << utcSecond(2026, 4, 4, 17) << 45
            << "3 from 2026-04-04T14:45:00Z to 2026-04-04T16:15:00Z"
            << "2 from 2026-04-04T14:45:00Z to 2026-04-04T16:15:00Z";
    }

    void countsEverySecondZeroOfTheMinute()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, minute);
        QFETCH(QString, counted);
        QFETCH(QString, byTheHourlyWalk);
        const QTimeZone timeZone(zone);
        QVERIFY2(timeZone.isValid(), "the time zone database (tzdata) is missing");
        const FakeClock clock(QDateTime::fromSecsSinceEpoch(from, timeZone));
        QCOMPARE(text(missedSwitchings(clock, minute, from, to)), counted);
        QCOMPARE(text(hourlyWalk(clock, minute, from, to)), byTheHourlyWalk);
    }

    void aChangeTheZoneDataMissesIsFoundByTheClock_data()
    {
        QTest::addColumn<std::optional<qint64>>("toldOffset"); // seconds from the real change
        QTest::newRow("not told") << std::optional<qint64>();
        QTest::newRow("told too early") << std::optional<qint64>(-1000);
        QTest::newRow("told too late") << std::optional<qint64>(+1000);
    }

    void aChangeTheZoneDataMissesIsFoundByTheClock()
    {
        QFETCH(std::optional<qint64>, toldOffset);
        const qint64 change = utcSecond(2026, 12, 18, 14, 40, 13);
        const MisinformedClock clock(change, toldOffset ? std::optional(change + *toldOffset)
                                                        : std::nullopt);
        const qint64 from = change - 86'400 + 11;
        const qint64 to = change + 86'400;

        const std::array<MissedSwitchings, 60> walked = walk(clock, from, to, 60);
        for (int minute = 0; minute < 60; ++minute) {
            const QString label = QStringLiteral("minute %1: ").arg(minute);
            QCOMPARE(label + text(missedSwitchings(clock, minute, from, to)),
                     label + text(walked[minute]));
        }
    }

    // The program's clock: local time from the C library, offset changes from Qt's zone data.
    void theSystemClockAgreesWithItsWalk_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("from");
        QTest::newRow("fall back") << QByteArray("Europe/Stockholm") << utcSecond(2026, 10, 24);
        QTest::newRow("half-hour daylight saving ends")
            << QByteArray("Australia/Lord_Howe") << utcSecond(2026, 4, 3);
    }

    void theSystemClockAgreesWithItsWalk()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, from);
        QVERIFY2(QTimeZone(zone).isValid(), "the time zone database (tzdata) is missing");
        const QByteArray oldZone = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        const auto restore = qScopeGuard([&] {
            if (hadZone)
                qputenv("TZ", oldZone);
            else
                qunsetenv("TZ");
        });
        const SystemClock clock;
        QCOMPARE(clock.localAt(from * 1000).offsetFromUtc(),
                 QTimeZone(zone).offsetFromUtc(QDateTime::fromSecsSinceEpoch(from, Qt::UTC)));
        // The change comes from the same zone as the local time, not found by halving.
        const QTimeZone::OffsetData change =
            QTimeZone(zone).nextTransition(QDateTime::fromSecsSinceEpoch(from, Qt::UTC));
        QCOMPARE(clock.nextOffsetChange(from * 1000), change.atUtc.toMSecsSinceEpoch());
        const qint64 to = from + 3 * 86'400;
        QVERIFY(change.atUtc.toSecsSinceEpoch() < to);

        const std::array<MissedSwitchings, 60> walked = walk(clock, from, to, 60);
        for (int minute = 0; minute < 60; ++minute) {
            const QString label = QStringLiteral("minute %1: ").arg(minute);
            QCOMPARE(label + text(missedSwitchings(clock, minute, from, to)),
                     label + text(walked[minute]));
        }
    }

    // Over a few weeks and a change of daylight saving, the count by weeks and the walk agree.
    void keyedCountEqualsAWalk_data()
    {
        QTest::addColumn<QTimeZone>("timeZone");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("every");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("days");

        const qint64 spring = utcSecond(2026, 3, 17, 9, 17, 23);
        const qint64 springEnd = utcSecond(2026, 4, 9, 4, 2, 11);
        const qint64 autumn = utcSecond(2026, 10, 13, 22, 48, 1);
        const qint64 autumnEnd = utcSecond(2026, 11, 4, 13, 0, 0);
        QTest::newRow("pump, weekdays, spring forward")
            << QTimeZone("Europe/Stockholm") << spring << springEnd << 5 << "15"
            << "6-20"
            << "1-5";
        QTest::newRow("pump, weekdays, autumn back")
            << QTimeZone("Europe/Stockholm") << autumn << autumnEnd << 5 << "15"
            << "6-20"
            << "1-5";
        // The hour skipped and the hour repeated.
        QTest::newRow("hour 2 alone, spring")
            << QTimeZone("Europe/Stockholm") << spring << springEnd << 30 << ""
            << "2"
            << "";
        QTest::newRow("hour 2 alone, autumn")
            << QTimeZone("Europe/Stockholm") << autumn << autumnEnd << 30 << "10"
            << "2"
            << "";
        QTest::newRow("past midnight, weekend")
            << QTimeZone("Europe/Stockholm") << autumn << autumnEnd << 0 << "20"
            << "22-2"
            << "6-7";
        QTest::newRow("over the week's end")
            << QTimeZone("America/New_York") << utcSecond(2026, 10, 20) << utcSecond(2026, 11, 12)
            << 59 << "1"
            << "23,0"
            << "7-1";
        QTest::newRow("every minute, one day")
            << QTimeZone("UTC") << utcSecond(2026, 12, 1, 0, 0, 1) << utcSecond(2026, 12, 22) << 0
            << "1"
            << ""
            << "3";
        QTest::newRow("half-hour daylight saving")
            << QTimeZone("Australia/Lord_Howe") << utcSecond(2026, 3, 25) << utcSecond(2026, 4, 15)
            << 10 << "12"
            << "1-3,20-23"
            << "1,3,5";
        QTest::newRow("a quarter-hour offset")
            << QTimeZone(5 * 3600 + 45 * 60) << utcSecond(2026, 12, 1) << utcSecond(2026, 12, 20)
            << 45 << "15"
            << "9"
            << "2-4";
        QTest::newRow("nothing within the stretch")
            << QTimeZone("Europe/Stockholm") << utcSecond(2026, 12, 19, 1) // a Saturday
            << utcSecond(2026, 12, 20, 22) << 5 << "15"
            << "6-20"
            << "1-5";
    }

    void keyedCountEqualsAWalk()
    {
        QFETCH(QTimeZone, timeZone);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, minute);
        QFETCH(QString, every);
        QFETCH(QString, hours);
        QFETCH(QString, days);
        QVERIFY2(timeZone.isValid(), "the time zone database (tzdata) is missing");
        const FakeClock clock(QDateTime::fromSecsSinceEpoch(to, timeZone));
        ScheduleKeys keys;
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Every, every), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Hours, hours), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Days, days), std::nullopt);

        const MissedSwitchings walked = keyedWalk(clock, minute, keys, from, to);
        QCOMPARE(text(missedSwitchings(clock, SwitchingTimes::of(minute, keys), from, to)),
                 text(walked));
        // Every stretch that starts or ends within an hour or a week, not only the whole.
        for (const qint64 cut : {qint64(3600), qint64(86400), qint64(7 * 86400)}) {
            const qint64 mid = from + cut + 1234;
            QCOMPARE(text(missedSwitchings(clock, SwitchingTimes::of(minute, keys), mid, to)),
                     text(keyedWalk(clock, minute, keys, mid, to)));
        }
    }

    // Fifty-six years with the keys: no more looks at the clock than without them.
    void keyedFiftySixYearsCostAsFewLooks()
    {
        const QTimeZone timeZone("Europe/Stockholm");
        QVERIFY2(timeZone.isValid(), "the time zone database (tzdata) is missing");
        const qint64 to = utcSecond(2026, 3, 1);
        const FakeClock plain(QDateTime::fromSecsSinceEpoch(to, timeZone));
        const FakeClock keyed(QDateTime::fromSecsSinceEpoch(to, timeZone));
        ScheduleKeys keys;
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Every, u"15"), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Hours, u"6-20"), std::nullopt);
        QCOMPARE(readScheduleKey(keys, ScheduleKey::Days, u"1-5"), std::nullopt);
        const MissedSwitchings hourly = missedSwitchings(plain, 5, 0, to);
        const MissedSwitchings missed = missedSwitchings(keyed, SwitchingTimes::of(5, keys), 0, to);
        QCOMPARE(keyed.localAtCalls(), plain.localAtCalls());
        // Four a switching hour, 15 hours a weekday: 60 of 168 hours of each week, about.
        QVERIFY(qAbs(missed.count - hourly.count * 4 * 75 / 168) < 5000);
    }

    // A box without a real-time clock starts in 1970; time synchronisation sets it to now.
    void fiftySixYearsCostAFewLooksPerOffsetChange_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("daylight saving") << QByteArray("Europe/Stockholm");
        QTest::newRow("half-hour daylight saving") << QByteArray("Australia/Lord_Howe");
    }

    void fiftySixYearsCostAFewLooksPerOffsetChange()
    {
        QFETCH(QByteArray, zone);
        const QTimeZone timeZone(zone);
        QVERIFY2(timeZone.isValid(), "the time zone database (tzdata) is missing");
        const qint64 to = utcSecond(2026, 3, 1);
        const FakeClock clock(QDateTime::fromSecsSinceEpoch(to, timeZone));
        const qsizetype changes = timeZone
                                      .transitions(QDateTime::fromSecsSinceEpoch(0, Qt::UTC),
                                                   QDateTime::fromSecsSinceEpoch(to, Qt::UTC))
                                      .size();

        const MissedSwitchings missed = missedSwitchings(clock, 5, 0, to);
        // Two looks at the clock per stretch of one offset.
        QVERIFY2(
            clock.localAtCalls() <= 2 * (changes + 1),
            qPrintable(
                QStringLiteral("%1 looks for %2 changes").arg(clock.localAtCalls()).arg(changes)));
        // About once an hour for 56 years: an hour more or less per change of half an hour.
        QVERIFY(qAbs(missed.count - to / 3600) <= changes);
        if (zone != "Australia/Lord_Howe")
            QCOMPARE(text(missed), text(hourlyWalk(clock, 5, 0, to)));
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestMissedSwitchings)
#include "tst_missedswitchings.moc"
