#include "clock.h"
#include "exactwait.h"
#include "fakeclock.h"
#include "secondticker.h"
#include "testmain.h"
#include "timerfdwaker.h"
#include "timerwaker.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>

#include <time.h>

namespace {
qint64 realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
} // namespace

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

    void wakersOnOneThreadEachWakeForTheirOwnSecond()
    {
        // They share the kernel's timer; each is woken once, for its own aim only.
        const SystemClock clock;
        const auto first = TimerFdWaker::create();
        const auto second = TimerFdWaker::create();
        const auto later = TimerFdWaker::create();
        QSignalSpy firstWoke(first.get(), &SecondWaker::woke);
        QSignalSpy secondWoke(second.get(), &SecondWaker::woke);
        QSignalSpy laterWoke(later.get(), &SecondWaker::woke);
        const qint64 next = clock.msecsSinceEpoch() / 1000 + 1;
        later->aimAt(next + 1);
        first->aimAt(next);
        second->aimAt(next);

        QTRY_COMPARE_WITH_TIMEOUT(secondWoke.count(), 1, 3000);
        QCOMPARE(firstWoke.count(), 1);
        QCOMPARE(laterWoke.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(laterWoke.count(), 1, 3000);
        QVERIFY(clock.msecsSinceEpoch() >= (next + 1) * 1000);
        QTest::qWait(200);
        QCOMPARE(firstWoke.count(), 1);
        QCOMPARE(secondWoke.count(), 1);
    }

    void aWakerCancelledOrGoneLeavesTheOthersWaiting()
    {
        const SystemClock clock;
        const auto kept = TimerFdWaker::create();
        const auto cancelled = TimerFdWaker::create();
        auto gone = TimerFdWaker::create();
        QSignalSpy keptWoke(kept.get(), &SecondWaker::woke);
        QSignalSpy cancelledWoke(cancelled.get(), &SecondWaker::woke);
        const qint64 next = clock.msecsSinceEpoch() / 1000 + 1;
        // The earliest aims go: the timer must still wake the one left for its later second.
        cancelled->aimAt(next);
        gone->aimAt(next);
        kept->aimAt(next + 1);
        cancelled->cancel();
        gone.reset();

        QTRY_COMPARE_WITH_TIMEOUT(keptWoke.count(), 1, 3500);
        QVERIFY(clock.msecsSinceEpoch() >= (next + 1) * 1000);
        QCOMPARE(cancelledWoke.count(), 0);
    }

    void aWakerMayEndAnotherWhileBeingWoken()
    {
        const SystemClock clock;
        const auto first = TimerFdWaker::create();
        auto second = TimerFdWaker::create();
        QSignalSpy firstWoke(first.get(), &SecondWaker::woke);
        connect(first.get(), &SecondWaker::woke, this, [&] { second.reset(); });
        const qint64 next = clock.msecsSinceEpoch() / 1000 + 1;
        first->aimAt(next);
        second->aimAt(next);
        QTRY_COMPARE_WITH_TIMEOUT(firstWoke.count(), 1, 3000);
        QVERIFY(!second);
        // The one left waits on alone.
        first->aimAt(next + 1);
        QTRY_COMPARE_WITH_TIMEOUT(firstWoke.count(), 2, 3000);
    }

    void theWaitForASecondEndsAtItsStartNeverBefore()
    {
        const SystemClock clock;
        const std::unique_ptr<ExactWait> wait = makeExactWait(clock);
        QVERIFY(wait);
        QVERIFY(wait->lead().count() > 0);
        QVERIFY(!makeExactWait(FakeClock(QDateTime(QDate(2031, 1, 1), QTime(12, 0), Qt::UTC))));
        // From a lead ahead of the next second, as the waker wakes the thread; the sleep there
        // may end past the second, and the wait must then return at once.
        const qint64 second = realtimeNs() / 1'000'000'000 + 1;
        const qint64 wake = second * 1'000'000'000 - wait->lead().count();
        const timespec until{time_t(wake / 1'000'000'000), long(wake % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        wait->untilStartOf(second);
        QVERIFY(realtimeNs() >= second * 1'000'000'000);
    }

    void aSecondFarAheadIsNotWaitedFor()
    {
        // The clock was set back after the wake: the thread goes back to its waker at once.
        const std::unique_ptr<ExactWait> wait = makeExactWait(SystemClock());
        const qint64 second = realtimeNs() / 1'000'000'000 + 3600;
        wait->untilStartOf(second);
        QVERIFY(realtimeNs() < second * 1'000'000'000);
    }

    void aWakeAimedAheadComesAheadOfTheSecond()
    {
        const auto early = TimerFdWaker::create();
        const auto onTime = TimerFdWaker::create();
        const qint64 next = realtimeNs() / 1'000'000'000 + 1;
        const auto lead = std::chrono::milliseconds(300);
        qint64 wokeAt = 0;
        connect(early.get(), &SecondWaker::woke, this, [&] { wokeAt = realtimeNs(); });
        QSignalSpy onTimeWoke(onTime.get(), &SecondWaker::woke);
        onTime->aimAt(next);
        early->aimAt(next, lead);
        // The shared timer is aimed ahead by the longest lead its second was given.
        QCOMPARE(early->armedAt(), next);
        QCOMPARE(early->armedLead(), lead);

        QTRY_VERIFY_WITH_TIMEOUT(wokeAt > 0, 3000);
        QVERIFY(wokeAt >= next * 1'000'000'000 - std::chrono::nanoseconds(lead).count());
        // Each waker aimed at that second is told at the one expiry.
        QCOMPARE(onTimeWoke.count(), 1);
    }

    void aTickerTicksASecondThatSwitchesOnAtItsStart()
    {
        const SystemClock clock;
        SecondTicker ticker(clock);
        std::optional<qint64> wanted;
        QList<qint64> tickedAt;
        ticker.setExactSeconds({[&](qint64 second) {
                                    if (!wanted)
                                        wanted = second + 1;
                                    return second == *wanted;
                                },
                                {}});
        connect(&ticker, &SecondTicker::tick, this, [&] { tickedAt << realtimeNs(); });
        ticker.start();
        QTRY_VERIFY_WITH_TIMEOUT(tickedAt.size() >= 2, 4000);
        ticker.stop();
        QVERIFY(wanted);
        QCOMPARE(tickedAt.at(1) / 1'000'000'000, *wanted);
    }

    void aReadTellsWhatHappened_data()
    {
        QTest::addColumn<qint64>("result");
        QTest::addColumn<int>("error");
        QTest::addColumn<TimerFdWaker::Read>("read");
        QTest::newRow("expired") << qint64(8) << 0 << TimerFdWaker::Read::Expired;
        QTest::newRow("clock set") << qint64(-1) << ECANCELED << TimerFdWaker::Read::ClockSet;
        QTest::newRow("nothing to read") << qint64(-1) << EAGAIN << TimerFdWaker::Read::Failed;
        QTest::newRow("interrupted") << qint64(-1) << EINTR << TimerFdWaker::Read::Failed;
        QTest::newRow("short") << qint64(4) << 0 << TimerFdWaker::Read::Failed;
    }

    void aReadTellsWhatHappened()
    {
        QFETCH(qint64, result);
        QFETCH(int, error);
        QFETCH(TimerFdWaker::Read, read);
        QCOMPARE(TimerFdWaker::readOutcome(result, error), read);
    }

    // The clock set back an hour: the timer, aimed at a second of the old clock, would otherwise
    // fire an hour late.
    void aClockSetWakesEveryWakerAndReAimsAtTheEarliest()
    {
        const SystemClock clock;
        const auto soon = TimerFdWaker::create();
        const auto later = TimerFdWaker::create();
        const auto idle = TimerFdWaker::create();
        QSignalSpy soonWoke(soon.get(), &SecondWaker::woke);
        QSignalSpy laterWoke(later.get(), &SecondWaker::woke);
        QSignalSpy idleWoke(idle.get(), &SecondWaker::woke);
        const qint64 now = clock.msecsSinceEpoch() / 1000;
        soon->aimAt(now + 3600);
        later->aimAt(now + 7200);
        QCOMPARE(soon->armedAt(), now + 3600);
        // Each looks at the clock and aims anew, as a ticker does.
        int soonWakes = 0;
        connect(soon.get(), &SecondWaker::woke, this,
                [&] { soon->aimAt(++soonWakes == 1 ? now + 1 : now + 3600); });
        connect(later.get(), &SecondWaker::woke, this, [&] { later->aimAt(now + 3600); });

        soon->takeRead(TimerFdWaker::Read::ClockSet);

        QCOMPARE(soonWoke.count(), 1);
        QCOMPARE(laterWoke.count(), 1);
        QCOMPARE(idleWoke.count(), 0);
        QCOMPARE(idle->armedAt(), now + 1);
        // Aimed in the kernel too: the earliest second comes, and only its waker wakes.
        QTRY_COMPARE_WITH_TIMEOUT(soonWoke.count(), 2, 3000);
        QCOMPARE(laterWoke.count(), 1);
        QCOMPARE(soon->armedAt(), now + 3600);
    }

    void aFailedReadNeitherWakesNorStopsTheTimer()
    {
        const SystemClock clock;
        const auto waker = TimerFdWaker::create();
        QSignalSpy woke(waker.get(), &SecondWaker::woke);
        const qint64 next = clock.msecsSinceEpoch() / 1000 + 1;
        waker->aimAt(next);

        waker->takeRead(TimerFdWaker::Read::Failed);
        QCOMPARE(woke.count(), 0);
        QCOMPARE(waker->armedAt(), next);
        QVERIFY(woke.wait(3000));
        QVERIFY(clock.msecsSinceEpoch() >= next * 1000);
    }

    void twoTickersTickOnceEachInEverySecond()
    {
        const SystemClock clock;
        SecondTicker one(clock);
        SecondTicker two(clock);
        QList<qint64> oneSeconds;
        QList<qint64> twoSeconds;
        connect(&one, &SecondTicker::tick, this,
                [&] { oneSeconds << clock.msecsSinceEpoch() / 1000; });
        connect(&two, &SecondTicker::tick, this,
                [&] { twoSeconds << clock.msecsSinceEpoch() / 1000; });
        QSignalSpy oneMissed(&one, &SecondTicker::missed);
        QSignalSpy twoMissed(&two, &SecondTicker::missed);
        one.start();
        two.start();

        QTRY_COMPARE_WITH_TIMEOUT(twoSeconds.size(), 3, 5000);
        QTest::qWait(100);
        QCOMPARE(oneSeconds, twoSeconds);
        QCOMPARE(twoSeconds[1], twoSeconds[0] + 1);
        QCOMPARE(twoSeconds[2], twoSeconds[1] + 1);
        // One stopped, the other ticks on.
        one.stop();
        QTRY_COMPARE_WITH_TIMEOUT(twoSeconds.size(), 5, 3000);
        QCOMPARE(oneSeconds.size(), 3);
        QCOMPARE(twoSeconds[4], twoSeconds[3] + 1);
        QCOMPARE(oneMissed.count() + twoMissed.count(), 0);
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
