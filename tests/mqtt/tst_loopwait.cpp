// The network thread's wait for traffic: the keep-alive, the user's due work and the longest
// wait, on times given by hand.
#include "loopwait.h"
#include "testmain.h"

#include <QTest>

#include <climits>
#include <optional>

using namespace std::chrono_literals;
using mqtt::KeepAliveDue;
using Duration = std::chrono::steady_clock::duration;
using OptionalDuration = std::optional<Duration>;
using OptionalMs = std::optional<std::chrono::milliseconds>;

// Makes the optionals known to Qt's meta-type system, through which data columns are stored and
// fetched.
Q_DECLARE_METATYPE(OptionalDuration)
Q_DECLARE_METATYPE(OptionalMs)

namespace {
// A made-up moment that the tests count from; no clock is read, so the expected times are exact.
const KeepAliveDue::Steady::time_point kStart{std::chrono::hours(100)};
}

class TestLoopWait : public QObject
{
    Q_OBJECT

private slots:
    // Before the first packet there is no time to count from, so next() is empty. Each packet
    // starts the count again: one at 10 s moves the due time from 30 s to 40 s.
    void theKeepAliveFallsDueAKeepAliveAfterTheLastPacket()
    {
        KeepAliveDue due(30s);
        QCOMPARE(due.next(), std::nullopt);
        due.traffic(kStart);
        QCOMPARE(due.next(), kStart + 30s);
        // A look before that changes nothing.
        due.looked(kStart + 29s);
        QCOMPARE(due.next(), kStart + 30s);
        due.traffic(kStart + 10s);
        QCOMPARE(due.next(), kStart + 40s);
    }

    // Past the time, the ping went, or a packet went by unseen: the next looks are a probe
    // apart until a packet is seen again.
    void pastItTheConnectionIsLookedAtEveryProbeUntilAPacketComes()
    {
        KeepAliveDue due(30s);
        due.traffic(kStart);
        // A look exactly at the due time already counts as past it.
        due.looked(kStart + 30s);
        QCOMPARE(due.next(), kStart + 30s + KeepAliveDue::kProbe);
        // The probe is counted from the look itself, so a late look moves the next one equally
        // late.
        due.looked(kStart + 31s + 2ms);
        QCOMPARE(due.next(), kStart + 31s + 2ms + KeepAliveDue::kProbe);
        // A packet brings back the full keep-alive: 31.003 s plus 30 s gives 61.003 s.
        due.traffic(kStart + 31s + 3ms);
        QCOMPARE(due.next(), kStart + 61s + 3ms);
    }

    // A keep-alive of zero means none, as in MQTT, so neither a packet nor a late look may set a
    // time.
    void withoutAKeepAliveNothingFallsDue()
    {
        KeepAliveDue due(0s);
        due.traffic(kStart);
        due.looked(kStart + 100s);
        QCOMPARE(due.next(), std::nullopt);
    }

    void theWaitIsTheShortest_data()
    {
        QTest::addColumn<OptionalDuration>("untilKeepAlive");
        QTest::addColumn<OptionalDuration>("untilDue");
        QTest::addColumn<OptionalMs>("longest");
        QTest::addColumn<int>("expected");
        const OptionalDuration none;
        // An empty optional sets no limit; with all three empty the result is -1, a wait without
        // end.
        QTest::newRow("nothing: no end") << none << none << OptionalMs() << -1;
        QTest::newRow("at rest: the keep-alive")
            << OptionalDuration(30s) << none << OptionalMs() << 30000;
        QTest::newRow("due work sooner")
            << OptionalDuration(30s) << OptionalDuration(4500ms) << OptionalMs() << 4500;
        QTest::newRow("keep-alive sooner")
            << OptionalDuration(2s) << OptionalDuration(40s) << OptionalMs() << 2000;
        QTest::newRow("due work alone") << none << OptionalDuration(7s) << OptionalMs() << 7000;
        // The third value caps the other two: the shortest of 30000, 5000 and 10 ms is 10.
        QTest::newRow("a hand-moved clock's longest")
            << OptionalDuration(30s) << OptionalDuration(5s) << OptionalMs(10ms) << 10;
        // A time already past gives 0, since a negative result could be taken for the -1 that
        // means no end.
        QTest::newRow("past: at once")
            << OptionalDuration(-3s) << OptionalDuration(5s) << OptionalMs() << 0;
        // Parts of a millisecond round up. Rounded down, 400 µs would give 0 and the loop would
        // spin until the time came.
        QTest::newRow("a part of a millisecond: a whole one")
            << OptionalDuration(std::chrono::microseconds(400)) << none << OptionalMs() << 1;
        QTest::newRow("just over a millisecond: two")
            << OptionalDuration(std::chrono::microseconds(1001)) << none << OptionalMs() << 2;
        // A hundred years is about 3.15 million million ms, far more than an int holds, so the
        // result stops at INT_MAX instead of wrapping round.
        QTest::newRow("further than a wait can say: the longest it can")
            << none << OptionalDuration(std::chrono::hours(24 * 365 * 100)) << OptionalMs()
            << INT_MAX;
    }

    void theWaitIsTheShortest()
    {
        QFETCH(OptionalDuration, untilKeepAlive);
        QFETCH(OptionalDuration, untilDue);
        QFETCH(OptionalMs, longest);
        QFETCH(int, expected);
        QCOMPARE(mqtt::loopWaitMs(untilKeepAlive, untilDue, longest), expected);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestLoopWait)
#include "tst_loopwait.moc"
