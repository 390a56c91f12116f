#include "fakeclock.h"
#include "secondticker.h"

#include <QSignalSpy>
#include <QTest>

class TestSecondTicker : public QObject
{
    Q_OBJECT

private slots:
    void aimsAtTheStartOfTheNextSecond_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the second") << 0 << 1000;
        QTest::newRow("late") << 480 << 520;
        QTest::newRow("just before the second") << 999 << 1;
    }

    void aimsAtTheStartOfTheNextSecond()
    {
        QFETCH(int, ms);
        QFETCH(int, expected);
        const QDateTime now(QDate(2026, 12, 18), QTime(14, 4, 59, ms), Qt::UTC);
        QCOMPARE(SecondTicker::msUntilNextTick(now.toMSecsSinceEpoch()), expected);
    }

    void ticksOncePerSecondOfTheClock()
    {
        // The clock stands just before a second that never comes, so the timer keeps firing a
        // few milliseconds apart; only a new second of the clock may give a new tick.
        FakeClock clock;
        clock.setTime(14, 4, 59, 996);
        SecondTicker ticker(clock);
        QSignalSpy ticks(&ticker, &SecondTicker::tick);
        ticker.start();

        QVERIFY(ticks.wait(1000));
        QTest::qWait(100);
        QCOMPARE(ticks.count(), 1);

        clock.advance(1000);
        QTRY_COMPARE(ticks.count(), 2);
        QTest::qWait(100);
        QCOMPARE(ticks.count(), 2);
        QVERIFY(ticker.isActive());
    }
};

QTEST_GUILESS_MAIN(TestSecondTicker)
#include "tst_secondticker.moc"
