/*
 * Copies a channel's state field by field into a value that no longer depends on the channel.
 */
#include "channelstatus.h"

ChannelStatus statusOf(const Channel &channel)
{
    ChannelStatus status;
    status.state = channel.state();
    status.count = channel.count();
    // Without an id deviceOn stays empty, and the name is not asked for.
    if (const std::optional<qint32> id = channel.deviceOn())
        status.deviceOn = DeviceEntry{*id, channel.deviceOnName()};
    status.offDueSecond = channel.offDueSecond();
    status.offRefused = channel.offRefused();
    status.onRefused = channel.onRefused();
    status.onSinceMs = channel.onSinceMs();
    return status;
}
