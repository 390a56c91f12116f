#pragma once

#include "schedulekeys.h"

#include <QtGlobal>

// The local seconds a channel switches on, its pause aside: second 00 of the minute and of every
// `every` minutes after it within the hour, in the hours and on the days the keys give. Periodic
// in local time: within an hour with the step every · 60 s from the minute on, and with a week
// for the hours and days.
struct SwitchingTimes
{
    int minute = 0;
    int every = 60;
    quint32 hours = ScheduleKeys::kAllHours;
    quint32 days = ScheduleKeys::kAllDays;

    static SwitchingTimes of(int minute, const ScheduleKeys &keys)
    {
        return {minute, keys.every, keys.hours, keys.days};
    }
    qint64 step() const { return every * 60LL; }
    // Every local second that is due lies this far into a step, counted from a full hour.
    qint64 phase() const { return (minute * 60LL) % step(); }
    // None is due in an hour before this many seconds into it.
    qint64 firstInHour() const { return minute * 60LL; }
    qint64 perHour() const { return (3600 - firstInHour() + step() - 1) / step(); }
    bool everyHour() const
    {
        return hours == ScheduleKeys::kAllHours && days == ScheduleKeys::kAllDays;
    }
};

inline constexpr qint64 kSecondsPerWeek = 7 * 86400;

// The hour of the week of a local second (seconds since the epoch as local time shows it):
// 0 for Monday 00:00–00:59, 167 for Sunday 23:00–23:59.
int hourOfWeek(qint64 localSecond);

// Whether the channel switches in the hour of the week.
bool switchesInHour(const SwitchingTimes &times, int hourOfWeek);

// Whether the local second is one the channel switches on.
bool firesAtLocal(const SwitchingTimes &times, qint64 localSecond);
