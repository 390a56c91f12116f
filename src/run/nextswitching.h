#pragma once

#include "schedulekeys.h"

#include <QStringView>

#include <optional>

class Clock;

// The next second 00 at or after the given instant (milliseconds since the epoch) whose local
// minute the minute field's text names, in seconds since the epoch; none when the text can never
// match. Local time follows the clock's time zone, so an hour skipped or repeated by a
// daylight-saving change is taken as the clock will see it.
std::optional<qint64> nextSwitchingSecond(QStringView minuteText, qint64 fromMsecs,
                                          const Clock &clock);

// The same as the keys have it: within the hour every `Every` minutes, only in their hours and
// on their days, and not before a pause ends; none while paused until resumed.
std::optional<qint64> nextSwitchingSecond(QStringView minuteText, const ScheduleKeys &keys,
                                          qint64 fromMsecs, const Clock &clock);
