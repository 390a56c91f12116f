#include "clock.h"
#include "localtimecache.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimeZone>

// Local time from a kept UTC offset, checked against Qt's own reading of the zone database, in a
// zone with daylight-saving time. The process runs in that zone: main sets TZ before anything
// reads it.
class TestLocalTimeCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_zone.isValid(), "the time zone database (tzdata) is missing");
    }

    void cleanup() { qputenv("TZ", "Europe/Stockholm"); }

    void showsTheZonesTimeEverySecondAcrossAChange_data()
    {
        QTest::addColumn<QDateTime>("change");
        QTest::newRow("spring forward") << utc(2026, 3, 29, 1, 0);
        QTest::newRow("fall back") << utc(2026, 10, 25, 1, 0);
    }

    void showsTheZonesTimeEverySecondAcrossAChange()
    {
        QFETCH(QDateTime, change);
        int lookups = 0;
        LocalTimeCache cache([&](qint64 second) {
            ++lookups;
            return systemUtcOffsetAt(second);
        });
        // Two hours either side, a reading every second, at varying points within it.
        const qint64 from = change.addSecs(-7200).toMSecsSinceEpoch();
        const qint64 to = change.addSecs(7200).toMSecsSinceEpoch();
        int readings = 0;
        for (qint64 ms = from; ms < to; ms += 1000 + (readings++ % 3 == 0 ? 7 : 0))
            QCOMPARE(shown(cache.localAt(ms)), shown(reference(ms)));
        // About two look-ups a minute, a few more to find the change: not one a reading.
        QVERIFY2(lookups < readings / 20, qPrintable(QString::number(lookups)));
    }

    void followsTheClockSetAcrossAChange_data()
    {
        QTest::addColumn<QList<QDateTime>>("readings");
        const QDateTime spring = utc(2026, 3, 29, 1, 0);
        const QDateTime autumn = utc(2026, 10, 25, 1, 0);
        QTest::newRow("back over the change") << QList<QDateTime>{
            spring.addSecs(10), spring.addSecs(-10), spring.addSecs(-1), spring};
        QTest::newRow("forward over the change")
            << QList<QDateTime>{spring.addSecs(-30), spring.addSecs(20), spring.addSecs(-30)};
        QTest::newRow("half a year on and back") << QList<QDateTime>{
            spring.addSecs(-3), autumn.addSecs(-1), autumn, autumn.addDays(-200)};
    }

    void followsTheClockSetAcrossAChange()
    {
        QFETCH(QList<QDateTime>, readings);
        LocalTimeCache cache;
        for (const QDateTime &at : readings)
            QCOMPARE(shown(cache.localAt(at.toMSecsSinceEpoch())),
                     shown(reference(at.toMSecsSinceEpoch())));
    }

    void looksUpTheZoneAtSecond50NeverAtASwitchingSecond()
    {
        // A day of readings, one a second, without a change of offset.
        QList<qint64> asked;
        LocalTimeCache cache([&](qint64 second) {
            asked << second;
            return systemUtcOffsetAt(second);
        });
        const qint64 from = utc(2026, 6, 1, 0, 0, 7).toSecsSinceEpoch();
        for (qint64 second = from; second < from + 86'400; ++second)
            cache.utcOffsetAt(second * 1000);
        QVERIFY(asked.size() > 2);
        for (const qint64 second : asked.mid(2))
            QCOMPARE(second % 60, LocalTimeCache::kRecheckSecond);
    }

    void followsAChangeOfTheZoneWithinAMinute()
    {
        LocalTimeCache cache;
        const qint64 from = utc(2026, 6, 1, 12, 0).toMSecsSinceEpoch();
        QCOMPARE(cache.utcOffsetAt(from), 2 * 3600);
        qputenv("TZ", "America/New_York");
        qint64 ms = from;
        while (cache.utcOffsetAt(ms) != -4 * 3600 && ms < from + 120'000)
            ms += 1000;
        QCOMPARE(cache.utcOffsetAt(ms), -4 * 3600);
        QVERIFY2(ms - from <= 60'000, qPrintable(QString::number(ms - from)));
    }

    void minuteAndSecondAreTheZonesEverySecondAcrossAChange_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("from");
        QTest::newRow("spring forward") << QByteArray("Europe/Stockholm") << utc(2026, 3, 29, 0, 0);
        QTest::newRow("fall back") << QByteArray("Europe/Stockholm") << utc(2026, 10, 25, 0, 0);
        // Zones whose offsets are not whole hours, one of which changes by half an hour.
        QTest::newRow("+05:45") << QByteArray("Asia/Kathmandu") << utc(2026, 6, 30, 22, 0);
        QTest::newRow("half an hour back")
            << QByteArray("Australia/Lord_Howe") << utc(2026, 4, 4, 13, 0);
        QTest::newRow("half an hour forward")
            << QByteArray("Australia/Lord_Howe") << utc(2026, 10, 3, 13, 30);
    }

    void minuteAndSecondAreTheZonesEverySecondAcrossAChange()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, from);
        const QTimeZone reference(zone);
        QVERIFY2(reference.isValid(), zone.constData());
        qputenv("TZ", zone);
        LocalTimeCache cache;
        const qint64 start = from.toMSecsSinceEpoch();
        // Four hours, a reading every second, at varying points within it.
        for (qint64 i = 0; i < 4 * 3600; ++i) {
            const qint64 ms = start + i * 1000 + (i * 337) % 1000;
            const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms, reference);
            const auto [minute, second] = cache.minuteAndSecondAt(ms);
            if (minute != expected.time().minute() || second != expected.time().second()) {
                QFAIL(qPrintable(
                    QStringLiteral("%1: %2:%3").arg(shown(expected)).arg(minute).arg(second)));
            }
        }
    }

    void theSystemClocksMinuteAndSecondAreItsLocalTimes()
    {
        const SystemClock clock;
        // Two readings of the running clock agree when no second began between them.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const qint64 before = clock.msecsSinceEpoch();
            const auto [minute, second] = clock.localMinuteAndSecond();
            if (before / 1000 != clock.msecsSinceEpoch() / 1000)
                continue;
            const QTime expected = reference(before).time();
            QCOMPARE(minute, expected.minute());
            QCOMPARE(second, expected.second());
            return;
        }
        QFAIL("every reading straddled a second");
    }

    void theSystemClockShowsTheZonesLocalTime()
    {
        const SystemClock clock;
        for (const QDateTime &at :
             {utc(2026, 3, 29, 0, 59, 59), utc(2026, 3, 29, 1, 0), utc(2026, 12, 18, 13, 5)}) {
            QCOMPARE(shown(clock.localAt(at.toMSecsSinceEpoch())),
                     shown(reference(at.toMSecsSinceEpoch())));
        }
    }

private:
    static QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    }

    // Equal QDateTimes are the same instant; what the channels see is the date, time and offset.
    static QString shown(const QDateTime &at)
    {
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) +
               QString::number(at.offsetFromUtc());
    }

    // Qt's reading of the zone database, independent of the C library's.
    QDateTime reference(qint64 ms) const { return QDateTime::fromMSecsSinceEpoch(ms, m_zone); }

    const QTimeZone m_zone{"Europe/Stockholm"};
};

int main(int argc, char *argv[])
{
    const TestHome home;
    qputenv("TZ", "Europe/Stockholm");
    QCoreApplication app(argc, argv);
    TestLocalTimeCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localtimecache.moc"
