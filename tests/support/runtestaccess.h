#pragma once

#include "programrun.h"
#include "schedule.h"
#include "secondticker.h"
#include "switchingside.h"
#include "switchingthread.h"

#include <QCoreApplication>

#include <functional>

// The tickers of a started run, for tests that tick by hand and for the benchmark's look at each
// tick. stopTicks(), tick() and settle() do their work on the switching thread and have ended
// when they return; what the switching thread told of it has then reached the run, as the run's
// own event loop would have delivered it.
class RunTestAccess
{
public:
    // The channel's ticker, which lives on the switching thread: a direct connection to its tick
    // runs there, right after the channel's own tick step.
    static SecondTicker &ticker(ProgramRun &run, int channel)
    {
        return run.m_switching->m_side->m_schedule->ticker(channel);
    }

    // From now on the channels tick only when a test ticks them.
    static void stopTicks(ProgramRun &run)
    {
        onSwitchingThread(run, [](Schedule &schedule) { schedule.stop(); });
    }

    // One tick of the channel's ticker, as at the start of a second.
    static void tick(ProgramRun &run, int channel)
    {
        onSwitchingThread(run,
                          [channel](Schedule &schedule) { emit schedule.ticker(channel).tick(); });
    }

    // A tick whose told status is left for the run's event loop, as one that has just happened.
    static void tickWithoutTelling(ProgramRun &run, int channel)
    {
        SwitchingThread &switching = *run.m_switching;
        switching.call([&] { emit switching.m_side->m_schedule->ticker(channel).tick(); });
    }

    // The seconds from fromSecond up to toSecond that channel's ticker would tick on the instant,
    // if it aimed at them now.
    static QList<qint64> exactSeconds(ProgramRun &run, int channel, qint64 fromSecond,
                                      qint64 toSecond)
    {
        QList<qint64> seconds;
        onSwitchingThread(run, [&](Schedule &schedule) {
            const auto &wanted = schedule.ticker(channel).exactSeconds().wanted;
            for (qint64 second = fromSecond; wanted && second < toSecond; ++second) {
                if (wanted(second))
                    seconds << second;
            }
        });
        return seconds;
    }

    // Whether each tick is told to the run's thread, which wakes it every second.
    static bool ticksWakeTheRun(const ProgramRun &run) { return run.m_beatWanted; }

    // Waits until what the run has handed to the switching thread so far is done.
    static void settle(ProgramRun &run)
    {
        onSwitchingThread(run, [](Schedule &) {});
    }

private:
    static void onSwitchingThread(ProgramRun &run, const std::function<void(Schedule &)> &work)
    {
        SwitchingThread &switching = *run.m_switching;
        switching.call([&] { work(*switching.m_side->m_schedule); });
        QCoreApplication::sendPostedEvents(&run, QEvent::MetaCall);
    }
};
