#pragma once

#include <QLatin1String>

#include <array>

// What tells the two channels apart, channel 1 first: the caption that names a channel in the
// window and in the log, and the duration range of its slider.
struct ChannelInfo
{
    QLatin1String caption;
    int lowestDuration;
    int highestDuration;
};

inline constexpr std::array kChannelInfo{ChannelInfo{QLatin1String("Tillslag 1"), 1, 60},
                                         ChannelInfo{QLatin1String("Tillslag 2"), 0, 60}};
