#include "fakeclock.h"
#include "nextswitching.h"
#include "testmain.h"

#include <QTimeZone>

#include <array>

class TestNextSwitching : public QObject
{
    Q_OBJECT

private slots:
    void nextSwitching_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("next"); // local time; empty: never

        const auto utc = [](int month, int day, int hour, int minute, int second, int ms = 0) {
            return QDateTime(QDate(2026, month, day), QTime(hour, minute, second, ms), Qt::UTC);
        };
        QTest::newRow("later this hour") << "UTC" << utc(12, 18, 14, 4, 58) << "05"
                                         << "2026-12-18 14:05:00";
        QTest::newRow("its own second") << "UTC" << utc(12, 18, 14, 5, 0) << "05"
                                        << "2026-12-18 14:05:00";
        QTest::newRow("just after it") << "UTC" << utc(12, 18, 14, 5, 0, 1) << "05"
                                       << "2026-12-18 15:05:00";
        QTest::newRow("across midnight") << "UTC" << utc(12, 18, 23, 59, 30) << "00"
                                         << "2026-12-19 00:00:00";
        QTest::newRow("one digit") << "UTC" << utc(12, 18, 14, 4, 58) << "5"
                                   << "";
        QTest::newRow("trailing blank") << "UTC" << utc(12, 18, 14, 4, 58) << "05 "
                                        << "";
        QTest::newRow("above 59") << "UTC" << utc(12, 18, 14, 4, 58) << "60"
                                  << "";
        QTest::newRow("empty") << "UTC" << utc(12, 18, 14, 4, 58) << ""
                               << "";
        // 02:00 local became 03:00: the half hour after 01:45 is 03:30.
        QTest::newRow("spring forward") << "Europe/Stockholm" << utc(3, 29, 0, 45, 0) << "30"
                                        << "2026-03-29 03:30:00";
        // 03:00 local went back to 02:00: 02:30 comes twice, the first one next.
        QTest::newRow("autumn back") << "Europe/Stockholm" << utc(10, 25, 0, 45, 0) << "30"
                                     << "2026-10-25 02:30:00";
        // An offset of a quarter hour: local minutes are not UTC's.
        QTest::newRow("Nepal") << "Asia/Kathmandu" << utc(12, 18, 14, 4, 58) << "05"
                               << "2026-12-18 20:05:00";
    }

    void withKeys_data();
    void withKeys();

    void nextSwitching()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, now);
        QFETCH(QString, minutes);
        QFETCH(QString, next);
        const QTimeZone timeZone(zone.toUtf8());
        QVERIFY(timeZone.isValid());
        const FakeClock clock(now.toTimeZone(timeZone));
        const std::optional<qint64> second =
            nextSwitchingSecond(minutes, now.toMSecsSinceEpoch(), clock);
        QCOMPARE(second ? clock.localAt(*second * 1000).toString("yyyy-MM-dd HH:mm:ss") : QString(),
                 next);
    }
};

// Keys: texts of Paused, Every, Hours, Days, as in the file; a column each, empty for absent.
void TestNextSwitching::withKeys_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QStringList>("keys"); // Paused, Every, Hours, Days
    QTest::addColumn<QString>("next");     // local time; empty: never

    const auto utc = [](int month, int day, int hour, int minute, int second = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second), Qt::UTC);
    };
    const auto keys = [](QString paused, QString every, QString hours, QString days) {
        return QStringList{paused, every, hours, days};
    };
    // 2026-12-18 is a Friday.
    QTest::newRow("no keys") << "UTC" << utc(12, 18, 14, 6) << "05" << keys("", "", "", "")
                             << "2026-12-18 15:05:00";
    QTest::newRow("every 15 within the hour")
        << "UTC" << utc(12, 18, 14, 6) << "05" << keys("", "15", "", "") << "2026-12-18 14:20:00";
    QTest::newRow("every 15 from minute 50")
        << "UTC" << utc(12, 18, 14, 6) << "50" << keys("", "15", "", "") << "2026-12-18 14:50:00";
    QTest::newRow("every 15 across the hour") << "UTC" << utc(12, 18, 14, 50, 1) << "05"
                                              << keys("", "15", "", "") << "2026-12-18 15:05:00";
    QTest::newRow("every minute") << "UTC" << utc(12, 18, 14, 6, 1) << "00" << keys("", "1", "", "")
                                  << "2026-12-18 14:07:00";
    QTest::newRow("hours: the next day") << "UTC" << utc(12, 18, 20, 30) << "05"
                                         << keys("", "", "6-20", "") << "2026-12-19 06:05:00";
    QTest::newRow("hours with every: the hour's last")
        << "UTC" << utc(12, 18, 20, 40) << "05" << keys("", "15", "6-20", "")
        << "2026-12-18 20:50:00";
    QTest::newRow("hours past midnight")
        << "UTC" << utc(12, 18, 2, 10) << "00" << keys("", "", "22-2", "") << "2026-12-18 22:00:00";
    QTest::newRow("weekdays: Friday evening to Monday")
        << "UTC" << utc(12, 18, 20, 51) << "05" << keys("", "15", "6-20", "1-5")
        << "2026-12-21 06:05:00";
    QTest::newRow("one day a week: a week on")
        << "UTC" << utc(12, 21, 21, 0) << "05" << keys("", "15", "6-20", "1")
        << "2026-12-28 06:05:00";
    QTest::newRow("over the week's end")
        << "UTC" << utc(12, 19, 23, 30) << "10" << keys("", "", "", "7-1") << "2026-12-20 00:10:00";
    QTest::newRow("a new year on a Friday")
        << "UTC" << utc(12, 31, 23, 59) << "00" << keys("", "", "8", "5") << "2027-01-01 08:00:00";
    QTest::newRow("paused until resumed")
        << "UTC" << utc(12, 18, 14, 4) << "05" << keys("yes", "", "", "") << "";
    QTest::newRow("paused until later")
        << "UTC" << utc(12, 18, 14, 4) << "05" << keys("2026-12-18T16:30", "", "", "")
        << "2026-12-18 17:05:00";
    QTest::newRow("paused until its own second")
        << "UTC" << utc(12, 18, 14, 4) << "05" << keys("2026-12-18T16:05", "", "", "")
        << "2026-12-18 16:05:00";
    QTest::newRow("a pause that has ended")
        << "UTC" << utc(12, 18, 14, 4) << "05" << keys("2026-12-18T10:00", "", "", "")
        << "2026-12-18 14:05:00";
    QTest::newRow("paused over the weekend")
        << "UTC" << utc(12, 18, 14, 4) << "05" << keys("2026-12-22T12:00", "15", "6-20", "1-5")
        << "2026-12-22 12:05:00";
    // Stockholm: 02:00 became 03:00 on 2026-03-29 and 03:00 became 02:00 on 2026-10-25.
    QTest::newRow("a pause until a time in the gap")
        << "Europe/Stockholm" << utc(3, 29, 0, 10) << "00" << keys("2026-03-29T02:30", "15", "", "")
        << "2026-03-29 03:00:00";
    QTest::newRow("a pause until a time in the gap, hourly")
        << "Europe/Stockholm" << utc(3, 29, 0, 10) << "30" << keys("2026-03-29T02:30", "", "", "")
        << "2026-03-29 03:30:00";
    QTest::newRow("a pause until a time that comes twice: the first")
        << "Europe/Stockholm" << utc(10, 24, 23, 10) << "45" << keys("2026-10-25T02:40", "", "", "")
        << "2026-10-25 02:45:00";
    QTest::newRow("an hour that is skipped") << "Europe/Stockholm" << utc(3, 28, 23, 40) << "30"
                                             << keys("", "", "2", "") << "2026-03-30 02:30:00";
    QTest::newRow("an hour that comes twice") << "Europe/Stockholm" << utc(10, 25, 0, 10) << "30"
                                              << keys("", "", "2", "") << "2026-10-25 02:30:00";
    QTest::newRow("weekdays across spring forward")
        << "Europe/Stockholm" << utc(3, 27, 19, 55) << "05" << keys("", "15", "6-20", "1-5")
        << "2026-03-30 06:05:00";
    QTest::newRow("a quarter-hour offset") << "Asia/Kathmandu" << utc(12, 18, 14, 4) << "05"
                                           << keys("", "30", "21", "") << "2026-12-18 21:05:00";
}

void TestNextSwitching::withKeys()
{
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);
    QFETCH(QString, minutes);
    QFETCH(QStringList, keys);
    QFETCH(QString, next);
    const QTimeZone timeZone(zone.toUtf8());
    QVERIFY2(timeZone.isValid(), "the time zone database (tzdata) is missing");
    const FakeClock clock(now.toTimeZone(timeZone));
    ScheduleKeys read;
    const std::array order{ScheduleKey::Paused, ScheduleKey::Every, ScheduleKey::Hours,
                           ScheduleKey::Days};
    for (int index = 0; index < int(order.size()); ++index)
        QCOMPARE(readScheduleKey(read, order.at(index), keys.at(index)), std::nullopt);
    const std::optional<qint64> second =
        nextSwitchingSecond(minutes, read, now.toMSecsSinceEpoch(), clock);
    QCOMPARE(second ? clock.localAt(*second * 1000).toString("yyyy-MM-dd HH:mm:ss") : QString(),
             next);
    if (!second)
        return;
    // The second found is one the keys switch on, and none before it is.
    const QDateTime local = clock.localAt(*second * 1000);
    QVERIFY(read.hasHour(local.time().hour()) && read.hasDay(local.date().dayOfWeek()));
    QCOMPARE(nextSwitchingSecond(minutes, read, now.toMSecsSinceEpoch(), clock),
             nextSwitchingSecond(minutes, read, *second * 1000, clock));
}

BRISOLVA_TEST_GUILESS_MAIN(TestNextSwitching)
#include "tst_nextswitching.moc"
