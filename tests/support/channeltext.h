#pragma once

#include "channel.h"

#include <QString>

// What the status label shows for the channel as it is now.
inline QString statusTextOf(const Channel &channel)
{
    return statusLabelText(channel.state(), channel.count());
}
