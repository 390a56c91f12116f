#pragma once

#include <QLatin1String>

#include <array>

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
