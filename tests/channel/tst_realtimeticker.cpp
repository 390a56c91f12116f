#include "clock.h"
#include "fakeclock.h"
#include "secondticker.h"
#include "testmain.h"
#include "timerfdwaker.h"
#include "timerwaker.h"

#include <QSignalSpy>
#include <QTest>

// The ticker on the machine's own clock, in real time: what it does, never how fast.
class TestRealtimeTicker : public QObject
{
    Q_OBJECT

private slots:
    void waitsByTheKernelTimerOnlyOnTheSystemClock()
    {
        const SystemClock system;
        QVERIFY(qobject_cast<TimerFdWaker *>(makeSecondWaker(system).get()));
        // Aimed at a hand-set clock's seconds, the kernel's timer would fire at once, again and
        // again, or not for years.
        const FakeClock fake(QDateTime(QDate(2031, 1, 1), QTime(12, 0), Qt::UTC));
        QVERIFY(qobject_cast<TimerWaker *>(makeSecondWaker(fake).get()));
    }

    void wakesAtTheSecondNeverBefore()
    {
        const SystemClock clock;
        const auto waker = TimerFdWaker::create();
        QVERIFY(waker);
        QSignalSpy woke(waker.get(), &SecondWaker::woke);
        const qint64 second = clock.msecsSinceEpoch() / 1000 + 1;
        waker->aimAt(second);

        QVERIFY(woke.wait(3000));
        QVERIFY(clock.msecsSinceEpoch() >= second * 1000);
        QTest::qWait(200);
        QCOMPARE(woke.count(), 1);
    }

    void wakesAtOnceForASecondBegun()
    {
        const SystemClock clock;
        const auto waker = TimerFdWaker::create();
        QSignalSpy woke(waker.get(), &SecondWaker::woke);
        waker->aimAt(clock.msecsSinceEpoch() / 1000 - 5);
        QVERIFY(woke.wait(500));
    }

    void aCancelledWaitWakesNoMore()
    {
        const SystemClock clock;
        const auto waker = TimerFdWaker::create();
        QSignalSpy woke(waker.get(), &SecondWaker::woke);
        waker->aimAt(clock.msecsSinceEpoch() / 1000 + 1);
        waker->cancel();
        QVERIFY(!woke.wait(1500));
    }

    void ticksInConsecutiveSecondsOfTheSystemClock()
    {
        // This process may not set the clock, so nothing here wakes the ticker but the seconds.
        const SystemClock clock;
        SecondTicker ticker(clock);
        QList<qint64> seconds;
        connect(&ticker, &SecondTicker::tick, this,
                [&] { seconds << clock.msecsSinceEpoch() / 1000; });
        QSignalSpy missed(&ticker, &SecondTicker::missed);
        ticker.start();

        QTRY_COMPARE_WITH_TIMEOUT(seconds.size(), 3, 5000);
        QCOMPARE(seconds[1], seconds[0] + 1);
        QCOMPARE(seconds[2], seconds[1] + 1);
        QCOMPARE(missed.count(), 0);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestRealtimeTicker)
#include "tst_realtimeticker.moc"
