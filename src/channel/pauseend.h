#pragma once

#include "schedulekeys.h"

#include <QtGlobal>

#include <optional>

class Clock;

// The first instant (seconds since the epoch) at or after which the clock's local time shows the
// given local date and time: the instant itself, the first of two where the clock is set back
// and repeats it, and where it lies in a gap skipped by a clock set forward, the first instant
// after the gap. The date and time are read as they stand, whatever zone they are marked with.
qint64 firstInstantAtLocal(const Clock &clock, const QDateTime &local);

// From which second a channel with this pause switches again: none while paused until resumed,
// the epoch's dawn when not paused.
std::optional<qint64> resumesAt(const Clock &clock, const SchedulePause &pause);

// Whether the pause keeps the channel from switching at the second.
bool pausedAt(const Clock &clock, const SchedulePause &pause, qint64 second);
