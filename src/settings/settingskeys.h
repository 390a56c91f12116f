#pragma once

#include "schedulekeys.h"

#include <QLatin1String>

#include <array>
#include <optional>

// Where the six persisted values live and what they default to. Users may read and edit the
// store, so these names are part of the program's interface.
inline constexpr QLatin1String kApplicationName{"Brisolva"};

// One section per channel, channel 1 first.
inline constexpr std::array kChannelSections{QLatin1String("Settings1"),
                                             QLatin1String("Settings2")};

struct SettingKey
{
    QLatin1String name;
    QLatin1String defaultText;
};

inline constexpr SettingKey kDeviceKey{QLatin1String("Device"), QLatin1String("")};
inline constexpr SettingKey kMinutesKey{QLatin1String("Minutes"), QLatin1String("01")};
inline constexpr SettingKey kSecondsKey{QLatin1String("Seconds"), QLatin1String("20")};

// The keys of a channel's schedule beyond the six values; absent or empty, each is as if the
// program had none of them.
struct ScheduleKeyName
{
    ScheduleKey key;
    QLatin1String name;
};

inline constexpr std::array kScheduleKeyNames{
    ScheduleKeyName{ScheduleKey::Paused, QLatin1String("Paused")},
    ScheduleKeyName{ScheduleKey::Hours, QLatin1String("Hours")},
    ScheduleKeyName{ScheduleKey::Days, QLatin1String("Days")},
    ScheduleKeyName{ScheduleKey::Every, QLatin1String("Every")},
    ScheduleKeyName{ScheduleKey::CatchUp, QLatin1String("CatchUp")},
};

constexpr QLatin1String scheduleKeyName(ScheduleKey key)
{
    for (const ScheduleKeyName &entry : kScheduleKeyNames) {
        if (entry.key == key)
            return entry.name;
    }
    return {};
}

// The key of a name, exactly as the table writes it.
inline std::optional<ScheduleKey> scheduleKeyNamed(QLatin1String name)
{
    for (const ScheduleKeyName &entry : kScheduleKeyNames) {
        if (entry.name == name)
            return entry.key;
    }
    return std::nullopt;
}
