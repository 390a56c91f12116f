#pragma once

#include "statistics.h"
#include "timingrecord.h"

#include <QList>

// A stretch of the run, as CLOCK_REALTIME nanoseconds [start, end).
struct Phase
{
    qint64 startNs = 0;
    qint64 endNs = 0;
};

// The tick measurement: first at rest, then with every core busy.
struct TickPhases
{
    Phase rest;
    Phase load;
};

struct TickFigures
{
    // Milliseconds from the start of the wall-clock second to each tick.
    Summary offsetMs;
    // Whole seconds inside the phase, counted once per ticker.
    qint64 seconds = 0;
    qint64 secondsWithoutTick = 0;
    qint64 secondsWithTwoTicks = 0;
};

// The ticks of one or more tickers that fall in the phase, taken together.
TickFigures tickFigures(const QList<const QList<qint64> *> &tickers, Phase phase);

struct SwitchFigures
{
    qsizetype due = 0;
    qsizetype missed = 0;
    // From the start of the minute's second 00 to devTurnOn.
    QList<double> latencyMs;
    // devTurnOn to devTurnOff, less the N + 1 seconds it should be.
    QList<double> onTimeErrorMs;

    void add(const SwitchFigures &other);
};

// The switchings of one device whose minute began in the phase.
SwitchFigures switchFigures(const QList<TimingCall> &calls, const QList<qint64> &dueSwitchOns,
                            qint32 id, int onTimeSeconds, Phase phase);

struct ArrivalFigures
{
    qsizetype due = 0;
    qsizetype missed = 0;
    // From the start of the minute's second 00 to the arrival.
    QList<double> latencyMs;
};

// For each minute start in the phase, the first arrival within its second 00.
ArrivalFigures arrivalFigures(const QList<qint64> &dueMinutes, const QList<qint64> &arrivals,
                              Phase phase);

struct LeaveFigures
{
    qsizetype due = 0;
    // Minutes with no write stamped near their second 00.
    qsizetype unstamped = 0;
    // Written before the start of their second 00.
    qsizetype early = 0;
    // From the start of the minute's second 00 to the write, in microseconds; negative before it.
    QList<double> latencyUs;
};

// For each minute start in the phase, the first write stamped from half a second before it to a
// second after it.
LeaveFigures leaveFigures(const QList<qint64> &dueMinutes, const QList<qint64> &leaves,
                          Phase phase);
