#pragma once

#include <QLatin1String>
#include <QtGlobal>

#include <array>

// What tells the two channels apart, channel 1 first: the caption that names a channel in the
// window and in the log (shown through ChannelTexts::caption), and the duration range of its
// slider.
struct ChannelInfo
{
    QLatin1String caption;
    int lowestDuration;
    int highestDuration;
};

inline constexpr std::array kChannelInfo{
    ChannelInfo{QLatin1String(QT_TRANSLATE_NOOP("ChannelTexts", "Tillslag 1")), 1, 60},
    ChannelInfo{QLatin1String(QT_TRANSLATE_NOOP("ChannelTexts", "Tillslag 2")), 0, 60}};
