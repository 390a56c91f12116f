#pragma once

#include "schedulekeys.h"

#include <QString>
#include <QtGlobal>

// What the user set for one channel: the selected device list entry, the minute text and the
// duration, and the schedule keys, which only the settings and changes from outside set.
struct ChannelValues
{
    qsizetype entry = -1; // -1: none selected
    QString minutes;
    int seconds = 0;
    ScheduleKeys keys;
};
