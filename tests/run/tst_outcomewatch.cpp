// Each switching's outcome from what the channels tell and what the device library answers: the
// kinds, their order, and an off confirmed only by an answer given after it.
#include "outcomewatch.h"
#include "testmain.h"

#include <QTest>

using Kind = SwitchingOutcome::Kind;
using Reason = SwitchingOutcome::Reason;

// QTest's columns need the type known to the meta-type system, and the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(QList<SwitchingOutcome>)

namespace {
constexpr qint64 kOnAt = 1'797'689'100'000; // a second 00, wall clock
// With the off at second 21 of a script, the window lasts until second 29.
constexpr std::chrono::milliseconds kWindow{8000};

// The off is due one second after the count has run down: a count of 20 gives second 21, where the
// scripts put their change to idle.
ChannelStatus counting(int count, std::optional<DeviceEntry> device, bool onRefused = false)
{
    ChannelStatus status;
    status.state = ChannelState::Counting;
    status.count = count;
    status.deviceOn = std::move(device);
    status.onRefused = onRefused;
    status.onSinceMs = kOnAt;
    status.offDueSecond = kOnAt / 1000 + count + 1;
    return status;
}

// A default status is an idle channel, so only the refusal needs setting.
ChannelStatus idle(bool offRefused = false)
{
    ChannelStatus status;
    status.offRefused = offRefused;
    return status;
}

// The duration belongs to the outcomes of an on; for an off it stays 0, as the rows below expect.
SwitchingOutcome outcome(Kind kind, Reason reason, qint64 atMs, const QString &device,
                         int seconds = 0, int channel = 0)
{
    SwitchingOutcome made;
    made.kind = kind;
    made.reason = reason;
    made.channel = channel;
    made.atMs = atMs;
    made.device = device;
    made.seconds = seconds;
    return made;
}

// One step of a script: a channel's change at a second after the switch-on, or an answer of
// the library then.
struct Step
{
    enum class What
    {
        Change,
        Answer,
    } what;
    // Counted from kOnAt; outcomes() makes both the wall and the monotonic time from it.
    qint64 second;
    ChannelStatus status; // Change
    // Only false can confirm an off; true leaves it open.
    bool mayBeOn = false; // Answer
};

Step change(qint64 second, ChannelStatus status)
{
    return {Step::What::Change, second, std::move(status)};
}

Step answer(qint64 second, bool mayBeOn)
{
    return {Step::What::Answer, second, {}, mayBeOn};
}
} // namespace

// After Step, as the macro needs the complete type.
Q_DECLARE_METATYPE(QList<Step>)

class TestOutcomeWatch : public QObject
{
    Q_OBJECT

private slots:
    // "told" is the full list in order, so an outcome too many fails a row just as a missing one
    // does.
    void outcomes_data()
    {
        QTest::addColumn<bool>("libraryTells");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<SwitchingOutcome>>("told");
        const DeviceEntry pump{7, "Pump"};
        // 20 seconds of count and the one after it.
        const qint64 offAt = kOnAt + 21'000;
        const SwitchingOutcome on = outcome(Kind::SwitchedOn, Reason::None, kOnAt, "Pump", 20);

        // The answer at second 0 comes before the on and has no effect. The one at 21 has the same
        // time as the off but is given after it, and that is enough to confirm.
        QTest::newRow("on, then the off confirmed")
            << true
            << QList<Step>{answer(0, true), change(0, counting(20, pump)), change(21, idle()),
                           answer(21, false)}
            << QList<SwitchingOutcome>{on,
                                       outcome(Kind::OffConfirmed, Reason::None, offAt, "Pump")};
        // The answer came from before the off: it says nothing of it.
        QTest::newRow("an answer from before the off")
            << true
            << QList<Step>{change(0, counting(20, pump)), answer(20, false), change(21, idle())}
            << QList<SwitchingOutcome>{on};
        // Two answers that a device may be on leave the off waiting; the third comes 7 seconds
        // after it, inside the 8. The outcome has the time of the off, not of the answer.
        QTest::newRow("confirmed late, within the window")
            << true
            << QList<Step>{change(0, counting(20, pump)), change(21, idle()), answer(22, true),
                           answer(24, true), answer(28, false)}
            << QList<SwitchingOutcome>{on,
                                       outcome(Kind::OffConfirmed, Reason::None, offAt, "Pump")};
        // At second 31 the off is 10 seconds old, so the false that would have confirmed it comes
        // too late and adds no second outcome.
        QTest::newRow("not confirmed in the window")
            << true
            << QList<Step>{change(0, counting(20, pump)), change(21, idle()), answer(23, true),
                           answer(29, true), answer(31, false)}
            << QList<SwitchingOutcome>{
                   on, outcome(Kind::OffUnconfirmed, Reason::NotConfirmed, offAt, "Pump")};
        // A refused off is told without waiting for an answer.
        QTest::newRow("the off refused")
            << true << QList<Step>{change(0, counting(20, pump)), change(21, idle(true))}
            << QList<SwitchingOutcome>{
                   on, outcome(Kind::OffUnconfirmed, Reason::OffRefused, offAt, "Pump")};
        // Even an answer of false after the off confirms nothing when the library cannot tell.
        QTest::newRow("a library that cannot tell")
            << false
            << QList<Step>{change(0, counting(20, pump)), change(21, idle()), answer(22, false)}
            << QList<SwitchingOutcome>{
                   on, outcome(Kind::OffUnconfirmed, Reason::CannotConfirm, offAt, "Pump")};
        // One outcome only: a refused on is a missed switching, not a switched one, but keeps its
        // device and duration.
        QTest::newRow("the on refused")
            << true << QList<Step>{change(0, counting(20, pump, true))}
            << QList<SwitchingOutcome>{outcome(Kind::Missed, Reason::OnRefused, kOnAt, "Pump", 20)};
        // The count runs with no device to call: nothing went off either.
        QTest::newRow("no device")
            << true
            << QList<Step>{change(0, counting(20, std::nullopt)), change(21, idle()),
                           answer(22, false)}
            << QList<SwitchingOutcome>{outcome(Kind::Missed, Reason::NoDevice, kOnAt, "", 20)};
        // A change while counting is not a new on, so the step from 20 to 19 tells nothing.
        QTest::newRow("a count that only went down")
            << true << QList<Step>{change(0, counting(20, pump)), change(1, counting(19, pump))}
            << QList<SwitchingOutcome>{on};
    }

    void outcomes()
    {
        QFETCH(bool, libraryTells);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<SwitchingOutcome>, told);
        QList<SwitchingOutcome> seen;
        // The outcomes are collected in the order they are told.
        OutcomeWatch watch([&seen](const SwitchingOutcome &made) { seen << made; }, libraryTells);
        watch.setConfirmWindow(kWindow);
        for (const Step &step : std::as_const(steps)) {
            const qint64 wall = kOnAt + step.second * 1000;
            // Two clocks, as in the calls: the wall time dates the outcome, the monotonic one
            // measures the window. The different start keeps one from passing for the other.
            const qint64 monotonic = 50'000 + step.second * 1000;
            if (step.what == Step::What::Change)
                watch.changed(0, step.status, wall, monotonic);
            else
                watch.answered(step.mayBeOn, monotonic);
        }
        QCOMPARE(seen, told);
    }

    // Two offs waiting: told in the order they came, each at its own moment.
    void twoOffsAreToldInTheirOrder()
    {
        QList<SwitchingOutcome> seen;
        OutcomeWatch watch([&seen](const SwitchingOutcome &made) { seen << made; }, true);
        const DeviceEntry pump{7, "Pump"};
        const DeviceEntry fan{3, "Fläkt"};
        // Channel 1 goes first both on and off, so an order by channel number would show.
        watch.changed(1, counting(2, fan), kOnAt, 0);
        watch.changed(0, counting(1, pump), kOnAt, 0);
        watch.changed(1, idle(), kOnAt + 3000, 3000);
        // The wall clock has gone back a second since the other off, while the monotonic time has
        // moved on by 500 ms. Sorting by wall time would swap the two.
        watch.changed(0, idle(), kOnAt + 2000, 3500);
        // One answer settles both offs, as both came before it.
        watch.answered(false, 4000);
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.at(2),
                 outcome(Kind::OffConfirmed, Reason::None, kOnAt + 3000, "Fläkt", 0, 1));
        QCOMPARE(seen.at(3), outcome(Kind::OffConfirmed, Reason::None, kOnAt + 2000, "Pump", 0, 0));
        // Told once: a later answer adds nothing.
        watch.answered(false, 6000);
        QCOMPARE(seen.size(), 4);
    }

    void aMadeUpSwitchingAndMissedOnes()
    {
        QList<SwitchingOutcome> seen;
        OutcomeWatch watch([&seen](const SwitchingOutcome &made) { seen << made; }, true);
        const DeviceEntry pump{7, "Pump"};
        // Marks one switching only: the on at kOnAt is told as made up, the one an hour later as
        // an ordinary one.
        watch.nextOnIsMadeUp(0);
        watch.changed(0, counting(20, pump), kOnAt, 0);
        watch.changed(0, idle(), kOnAt + 21'000, 21'000);
        watch.changed(0, counting(20, pump), kOnAt + 3'600'000, 3'600'000);
        // Takes whole seconds since the epoch, where the outcome has milliseconds: 7200 here
        // becomes 7'200'000 below.
        watch.missed(0, 3, kOnAt / 1000 + 7200, "Pump");
        // The made-up on, the second on and the missed ones; the off at 21 seconds, with no answer
        // after it, adds none.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(0), outcome(Kind::MadeUp, Reason::None, kOnAt, "Pump", 20));
        QCOMPARE(seen.at(1).kind, Kind::SwitchedOn);
        SwitchingOutcome missed =
            outcome(Kind::Missed, Reason::NotRunning, kOnAt + 7'200'000, "Pump");
        // Three missed switchings are told as one outcome with a count, not as three.
        missed.count = 3;
        QCOMPARE(seen.at(2), missed);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestOutcomeWatch)
#include "tst_outcomewatch.moc"
