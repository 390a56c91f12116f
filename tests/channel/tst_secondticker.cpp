#include "exactwait.h"
#include "fakeclock.h"
#include "secondticker.h"
#include "secondwaker.h"
#include "testmain.h"
#include "timerwaker.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The clock's second 0 in these tests: 2026-12-18 14:05:00 UTC.
const QDateTime kSecondZero(QDate(2026, 12, 18), QTime(14, 5, 0), Qt::UTC);
const qint64 kBase = kSecondZero.toSecsSinceEpoch();

// Wakes only when the test says so, and keeps the second it was last aimed at.
class HandWaker final : public SecondWaker
{
    Q_OBJECT

public:
    using SecondWaker::aimAt;
    void aimAt(qint64 epochSecond, std::chrono::nanoseconds leadBy) override
    {
        aim = epochSecond;
        lead = leadBy;
    }
    void cancel() override { aim.reset(); }
    void wake() { emit woke(); }

    std::optional<qint64> aim;
    std::chrono::nanoseconds lead{};
};

// The platform's wait for the start of a second, on the hand-set clock: it leaves the clock where
// the test says the wait ended, in milliseconds from the start of the second waited for, which
// may be before it (a wait cut short).
class HandWait final : public ExactWait
{
public:
    HandWait(FakeClock &clock, qint64 endsAtMs) : m_clock(clock), m_endsAtMs(endsAtMs) {}

    std::chrono::nanoseconds lead() const override { return std::chrono::microseconds(300); }
    void untilStartOf(qint64 epochSecond) override
    {
        asked << epochSecond - kBase;
        m_clock.set(QDateTime::fromMSecsSinceEpoch(epochSecond * 1000 + m_endsAtMs, Qt::UTC));
    }

    QList<qint64> asked;

private:
    FakeClock &m_clock;
    const qint64 m_endsAtMs;
};

// What a ticker says, in seconds from second 0: "tick 3", "missed 1 3".
class TickLog : public QStringList
{
public:
    TickLog(SecondTicker &ticker, const Clock &clock)
    {
        QObject::connect(&ticker, &SecondTicker::tick, &ticker, [this, &clock] {
            *this << QStringLiteral("tick %1").arg(clock.msecsSinceEpoch() / 1000 - kBase);
        });
        QObject::connect(&ticker, &SecondTicker::missed, &ticker, [this](qint64 from, qint64 to) {
            *this << QStringLiteral("missed %1 %2").arg(from - kBase).arg(to - kBase);
        });
    }
};
} // namespace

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
        const qint64 nowMs = now.toMSecsSinceEpoch();
        QCOMPARE(TimerWaker::msUntil(nowMs / 1000 + 1, nowMs), expected);
    }

    void timedWaitsAreNeverNegativeNorLongerThanASecond_data()
    {
        QTest::addColumn<qint64>("second");
        QTest::addColumn<int>("expected");
        // A second already begun (the last tick ran long) is due at once; one far ahead (the
        // clock was set back) is looked at again in a second.
        QTest::newRow("begun") << kBase - 2 << 0;
        QTest::newRow("an hour ahead") << kBase + 3600 << 1000;
    }

    void timedWaitsAreNeverNegativeNorLongerThanASecond()
    {
        QFETCH(qint64, second);
        QFETCH(int, expected);
        QCOMPARE(TimerWaker::msUntil(second, kBase * 1000 + 300), expected);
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

    void reportsSecondsWithoutATickOnATimer()
    {
        // The timer counts on a clock of its own, so it cannot tell a clock set forward from a
        // stop of the process: both are a gap at its next wake.
        FakeClock clock;
        clock.setTime(14, 4, 59, 990);
        SecondTicker ticker(clock);
        const TickLog events(ticker, clock);
        ticker.start();
        QTRY_COMPARE(events, QStringList{"tick -1"});

        clock.advance(70'000);
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(events, QStringList({"tick -1", "missed 0 69", "tick 69"}));
    }

    void tickRules_data()
    {
        // When the ticker wakes, in milliseconds from second 0 by the clock, and what it says.
        QTest::addColumn<QList<qint64>>("wakes");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("every second")
            << QList<qint64>{1000, 2000, 3000} << QStringList{"tick 1", "tick 2", "tick 3"};
        QTest::newRow("early, twice and late in a second")
            << QList<qint64>{1000, 1999, 2000, 2000, 2950, 3001}
            << QStringList{"tick 1", "tick 2", "tick 3"};
        QTest::newRow("a second skipped")
            << QList<qint64>{1000, 3000} << QStringList{"tick 1", "missed 2 3", "tick 3"};
        QTest::newRow("asleep for an hour")
            << QList<qint64>{1000, 3'601'000, 3'602'000}
            << QStringList{"tick 1", "missed 2 3601", "tick 3601", "tick 3602"};
        // The kernel's timer wakes the ticker as the clock is set, mid-second.
        QTest::newRow("set forward 100 minutes")
            << QList<qint64>{1000, 6'001'300, 6'002'000}
            << QStringList{"tick 1", "missed 2 6001", "tick 6001", "tick 6002"};
        QTest::newRow("set back an hour")
            << QList<qint64>{1000, 2000, -3'597'600, -3'597'000}
            << QStringList{"tick 1", "tick 2", "tick -3598", "tick -3597"};
        QTest::newRow("set back by a fraction of a second")
            << QList<qint64>{1000, 700, 1000, 2000}
            << QStringList{"tick 1", "tick 0", "tick 1", "tick 2"};
    }

    void tickRules()
    {
        QFETCH(QList<qint64>, wakes);
        QFETCH(QStringList, expected);
        FakeClock clock(kSecondZero.addMSecs(500));
        auto waker = std::make_unique<HandWaker>();
        HandWaker &hand = *waker;
        SecondTicker ticker(clock, std::move(waker));
        const TickLog events(ticker, clock);
        ticker.start();
        QCOMPARE(hand.aim, kBase + 1);

        for (const qint64 at : wakes) {
            clock.set(kSecondZero.addMSecs(at));
            hand.wake();
            // Aimed again at once, at the second after the one that last had its tick.
            const QString last = events.last();
            QCOMPARE(hand.aim, kBase + last.section(' ', -1).toLongLong() + 1);
        }
        QCOMPARE(events, expected);
    }

    void aSecondThatSwitchesOnIsWaitedForAndTickedAtItsStartNeverBefore_data()
    {
        // Second 1 switches on. When the wake aimed ahead of it came and where the wait for its
        // start left the clock, in milliseconds from second 0; then the wake at second 1 by the
        // waker's own aim, should the ticker still wait for it.
        QTest::addColumn<qint64>("wokeAt");
        QTest::addColumn<qint64>("waitEnds");
        QTest::addColumn<QStringList>("afterTheWait");
        QTest::addColumn<QList<qint64>>("waitedFor");
        QTest::addColumn<int>("prepared");

        QTest::newRow("on the instant") << qint64(999) << qint64(1000)
                                        << QStringList{"tick 0", "tick 1"} << QList<qint64>{1} << 1;
        QTest::newRow("the wait ended late")
            << qint64(999) << qint64(1002) << QStringList{"tick 0", "tick 1"} << QList<qint64>{1}
            << 1;
        // The ticker must not take the end of the wait for the second.
        QTest::newRow("the wait cut short")
            << qint64(999) << qint64(999) << QStringList{"tick 0"} << QList<qint64>{1} << 1;
        QTest::newRow("the wake ahead came after the start")
            << qint64(1003) << qint64(1003) << QStringList{"tick 0", "tick 1"} << QList<qint64>()
            << 0;
    }

    void aSecondThatSwitchesOnIsWaitedForAndTickedAtItsStartNeverBefore()
    {
        QFETCH(qint64, wokeAt);
        QFETCH(qint64, waitEnds);
        QFETCH(QStringList, afterTheWait);
        QFETCH(QList<qint64>, waitedFor);
        QFETCH(int, prepared);
        FakeClock clock(kSecondZero.addMSecs(-500));
        auto waker = std::make_unique<HandWaker>();
        HandWaker &hand = *waker;
        auto wait = std::make_unique<HandWait>(clock, waitEnds - 1000);
        HandWait &handWait = *wait;
        SecondTicker ticker(clock, std::move(waker), std::move(wait));
        int preparations = 0;
        ticker.setExactSeconds({[](qint64 second) { return second == kBase + 1; },
                                [&preparations] { ++preparations; }});
        const TickLog events(ticker, clock);
        QList<qint64> tickedAtMs;
        connect(&ticker, &SecondTicker::tick, this,
                [&] { tickedAtMs << clock.msecsSinceEpoch() - kBase * 1000; });
        ticker.start();
        QCOMPARE(hand.lead, std::chrono::nanoseconds{});

        clock.set(kSecondZero);
        hand.wake();
        QCOMPARE(hand.aim, kBase + 1);
        QCOMPARE(hand.lead, std::chrono::microseconds(300));

        clock.set(kSecondZero.addMSecs(wokeAt));
        hand.wake();
        QCOMPARE(events, afterTheWait);
        QCOMPARE(handWait.asked, waitedFor);
        QCOMPARE(preparations, prepared);
        if (events.size() == 1) {
            // Not waited for again: the waker's own aim at the second ends the wait.
            QCOMPARE(hand.aim, kBase + 1);
            QCOMPARE(hand.lead, std::chrono::nanoseconds{});
            clock.set(kSecondZero.addSecs(1));
            hand.wake();
            QCOMPARE(events, QStringList({"tick 0", "tick 1"}));
        }
        QCOMPARE(hand.aim, kBase + 2);
        QCOMPARE(hand.lead, std::chrono::nanoseconds{});
        QCOMPARE(handWait.asked, waitedFor);
        QCOMPARE(tickedAtMs.size(), 2);
        QVERIFY2(tickedAtMs.at(1) >= 1000, qPrintable(QString::number(tickedAtMs.at(1))));
    }

    void withoutAWaitNoSecondIsWaitedForAhead()
    {
        FakeClock clock(kSecondZero.addMSecs(500));
        auto waker = std::make_unique<HandWaker>();
        HandWaker &hand = *waker;
        SecondTicker ticker(clock, std::move(waker));
        int preparations = 0;
        ticker.setExactSeconds({[](qint64) { return true; }, [&preparations] { ++preparations; }});
        QSignalSpy ticks(&ticker, &SecondTicker::tick);
        ticker.start();
        QCOMPARE(hand.lead, std::chrono::nanoseconds{});
        clock.set(kSecondZero.addMSecs(999));
        hand.wake();
        QCOMPARE(ticks.count(), 1); // the second the clock reads, as ever
        clock.set(kSecondZero.addSecs(1));
        hand.wake();
        QCOMPARE(ticks.count(), 2);
        QCOMPARE(hand.lead, std::chrono::nanoseconds{});
        QCOMPARE(preparations, 0);
    }

    void aSecondThatATickRanIntoIsTickedLateNotSkipped()
    {
        // The switching at second 1 takes one and a half seconds (a slow device).
        FakeClock clock(kSecondZero.addMSecs(500));
        auto waker = std::make_unique<HandWaker>();
        HandWaker &hand = *waker;
        SecondTicker ticker(clock, std::move(waker));
        QSignalSpy missed(&ticker, &SecondTicker::missed);
        connect(&ticker, &SecondTicker::tick, this, [&] {
            if (clock.msecsSinceEpoch() == (kBase + 1) * 1000)
                clock.advance(1500);
        });
        ticker.start();
        clock.set(kSecondZero.addSecs(1));
        hand.wake();

        QCOMPARE(hand.aim, kBase + 2);
        hand.wake();
        QCOMPARE(hand.aim, kBase + 3);
        QCOMPARE(missed.count(), 0);
    }

    void aStoppedTickerNeitherTicksNorCountsTheStopAsMissed()
    {
        FakeClock clock(kSecondZero.addMSecs(500));
        auto waker = std::make_unique<HandWaker>();
        HandWaker &hand = *waker;
        SecondTicker ticker(clock, std::move(waker));
        QSignalSpy ticks(&ticker, &SecondTicker::tick);
        QSignalSpy missed(&ticker, &SecondTicker::missed);
        ticker.start();
        clock.set(kSecondZero.addSecs(1));
        hand.wake();
        QCOMPARE(ticks.count(), 1);

        ticker.stop();
        QVERIFY(!ticker.isActive());
        QCOMPARE(hand.aim, std::nullopt);
        clock.advance(1000);
        hand.wake(); // a wake already under way when it stopped
        QCOMPARE(ticks.count(), 1);

        clock.advance(600'000);
        ticker.start();
        QVERIFY(ticker.isActive());
        clock.set(QDateTime::fromSecsSinceEpoch(*hand.aim, Qt::UTC));
        hand.wake();
        QCOMPARE(ticks.count(), 2);
        QCOMPARE(missed.count(), 0);
    }

    void aTickThatStopsTheTickerEndsTheTicking()
    {
        FakeClock clock(kSecondZero.addMSecs(500));
        auto waker = std::make_unique<HandWaker>();
        HandWaker &hand = *waker;
        SecondTicker ticker(clock, std::move(waker));
        connect(&ticker, &SecondTicker::tick, &ticker, &SecondTicker::stop);
        ticker.start();
        clock.set(kSecondZero.addSecs(1));
        hand.wake();
        QVERIFY(!ticker.isActive());
        QCOMPARE(hand.aim, std::nullopt);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestSecondTicker)
#include "tst_secondticker.moc"
