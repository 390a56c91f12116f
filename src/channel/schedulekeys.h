#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

// The keys beyond the six values that say when a channel switches: a pause, the hours and the
// days it switches in, how often within the hour, and how long after a missed switching it is
// still made up. Each default is what a channel without the key does, so that a channel with
// none of them switches exactly as one always has.
enum class ScheduleKey
{
    Paused,
    Hours,
    Days,
    Every,
    CatchUp,
};

inline constexpr std::array kScheduleKeys{ScheduleKey::Paused, ScheduleKey::Hours,
                                          ScheduleKey::Days, ScheduleKey::Every,
                                          ScheduleKey::CatchUp};

struct SchedulePause
{
    enum class Kind
    {
        None,
        UntilResumed,
        Until, // until the local date and time `until`, then it resumes by itself
    };
    Kind kind = Kind::None;
    QDateTime until; // a local date and time without a zone (Qt::UTC as a plain holder)

    friend bool operator==(const SchedulePause &, const SchedulePause &) = default;
};

struct ScheduleKeys
{
    static constexpr quint32 kAllHours = (1u << 24) - 1;
    static constexpr quint32 kAllDays = (1u << 7) - 1;

    SchedulePause paused;
    quint32 hours = kAllHours; // bit h: local hour h, 0–23
    quint32 days = kAllDays;   // bit d - 1: ISO weekday d, 1 = Monday
    int every = 60;            // minutes, a divisor of 60
    int catchUp = 0;           // seconds, 0–3600

    // Whether the channel switches as one without any of the keys.
    bool isDefault() const { return *this == ScheduleKeys(); }
    bool hasHour(int hour) const { return (hours >> hour) & 1u; }
    bool hasDay(int isoDay) const { return (days >> (isoDay - 1)) & 1u; }

    friend bool operator==(const ScheduleKeys &, const ScheduleKeys &) = default;
};

// Reads one key's text into keys; an empty text is the key's absence. The reason (Swedish) when
// the text is refused; keys is then unchanged.
std::optional<QString> readScheduleKey(ScheduleKeys &keys, ScheduleKey key, QStringView text);

// The key's text for saving, as readScheduleKey reads it back; empty for the default.
QString scheduleKeyText(const ScheduleKeys &keys, ScheduleKey key);

// Sets keys' value of key to that of from.
void copyScheduleKey(ScheduleKeys &keys, const ScheduleKeys &from, ScheduleKey key);
