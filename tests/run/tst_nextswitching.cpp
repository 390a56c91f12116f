#include "fakeclock.h"
#include "nextswitching.h"
#include "testmain.h"

#include <QTimeZone>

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

BRISOLVA_TEST_GUILESS_MAIN(TestNextSwitching)
#include "tst_nextswitching.moc"
