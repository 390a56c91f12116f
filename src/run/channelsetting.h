#pragma once

#include "deviceentry.h"
#include "schedulekeys.h"

#include <QString>

#include <optional>

// What a channel is set to, handed to the switching thread as a value.
struct ChannelSetting
{
    std::optional<DeviceEntry> device;
    QString minutes;
    int seconds = 0;
    ScheduleKeys keys;
};
