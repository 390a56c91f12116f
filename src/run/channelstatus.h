#pragma once

#include "channel.h"
#include "deviceentry.h"

#include <QMetaType>
#include <QString>

#include <optional>

// A channel as the run's thread sees it: a copy made on the switching thread after each change.
struct ChannelStatus
{
    ChannelState state = ChannelState::Idle;
    int count = 0;
    // The device the channel switched on and has not switched off.
    std::optional<DeviceEntry> deviceOn;
    std::optional<qint64> offDueSecond;
    // The device library refused the channel's last switch-off, or switch-on.
    bool offRefused = false;
    bool onRefused = false;
    // While counting: when the device went on, in wall-clock milliseconds since the epoch.
    std::optional<qint64> onSinceMs;

    // "AV" while idle, otherwise the remaining count.
    QString statusText() const { return statusLabelText(state, count); }
};
Q_DECLARE_METATYPE(ChannelStatus)

// The copy of a channel as it is now.
ChannelStatus statusOf(const Channel &channel);
