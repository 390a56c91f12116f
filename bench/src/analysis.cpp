#include "analysis.h"

#include "wallclock.h"

#include <QHash>

#include <optional>

TickFigures tickFigures(const QList<const QList<qint64> *> &tickers, Phase phase)
{
    TickFigures figures;
    // Only seconds wholly inside the phase: the ones at its edges are cut.
    const qint64 firstSecond = (phase.startNs + kNsPerSecond - 1) / kNsPerSecond;
    const qint64 endSecond = phase.endNs / kNsPerSecond;
    QList<double> offsets;
    for (const QList<qint64> *ticks : tickers) {
        QHash<qint64, int> ticksInSecond;
        for (const qint64 tick : *ticks) {
            const qint64 second = tick / kNsPerSecond;
            if (second < firstSecond || second >= endSecond)
                continue;
            ++ticksInSecond[second];
            offsets.append(double(tick % kNsPerSecond) / kNsPerMs);
        }
        for (qint64 second = firstSecond; second < endSecond; ++second) {
            const int count = ticksInSecond.value(second);
            ++figures.seconds;
            if (count == 0)
                ++figures.secondsWithoutTick;
            else if (count > 1)
                ++figures.secondsWithTwoTicks;
        }
    }
    figures.offsetMs = summarize(offsets);
    return figures;
}

void SwitchFigures::add(const SwitchFigures &other)
{
    due += other.due;
    missed += other.missed;
    latencyMs += other.latencyMs;
    onTimeErrorMs += other.onTimeErrorMs;
}

SwitchFigures switchFigures(const QList<TimingCall> &calls, const QList<qint64> &dueSwitchOns,
                            qint32 id, int onTimeSeconds, Phase phase)
{
    SwitchFigures figures;
    for (const qint64 due : dueSwitchOns) {
        if (due < phase.startNs || due >= phase.endNs)
            continue;
        ++figures.due;
        // Only a call within second 00 itself is the switching that was due.
        qsizetype on = -1;
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const TimingCall &call = calls.at(i);
            if (call.on && call.id == id && call.ns >= due && call.ns < due + kNsPerSecond) {
                on = i;
                break;
            }
        }
        if (on < 0) {
            ++figures.missed;
            continue;
        }
        const qint64 onNs = calls.at(on).ns;
        figures.latencyMs.append(double(onNs - due) / kNsPerMs);
        for (qsizetype i = on + 1; i < calls.size(); ++i) {
            const TimingCall &call = calls.at(i);
            if (!call.on && call.id == id) {
                figures.onTimeErrorMs.append(
                    double(call.ns - onNs - qint64(onTimeSeconds + 1) * kNsPerSecond) / kNsPerMs);
                break;
            }
        }
    }
    return figures;
}

ArrivalFigures arrivalFigures(const QList<qint64> &dueMinutes, const QList<qint64> &arrivals,
                              Phase phase)
{
    ArrivalFigures figures;
    for (const qint64 due : dueMinutes) {
        if (due < phase.startNs || due >= phase.endNs)
            continue;
        ++figures.due;
        std::optional<qint64> first;
        for (const qint64 arrival : arrivals) {
            if (arrival >= due && arrival < due + kNsPerSecond && (!first || arrival < *first))
                first = arrival;
        }
        if (first)
            figures.latencyMs.append(double(*first - due) / kNsPerMs);
        else
            ++figures.missed;
    }
    return figures;
}

LeaveFigures leaveFigures(const QList<qint64> &dueMinutes, const QList<qint64> &leaves, Phase phase)
{
    LeaveFigures figures;
    for (const qint64 due : dueMinutes) {
        if (due < phase.startNs || due >= phase.endNs)
            continue;
        ++figures.due;
        std::optional<qint64> first;
        for (const qint64 leave : leaves) {
            if (leave >= due - kNsPerSecond / 2 && leave < due + kNsPerSecond &&
                (!first || leave < *first))
                first = leave;
        }
        if (!first) {
            ++figures.unstamped;
            continue;
        }
        if (*first < due)
            ++figures.early;
        figures.latencyUs.append(double(*first - due) / 1000.0);
    }
    return figures;
}
