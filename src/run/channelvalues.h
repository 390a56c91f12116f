#pragma once

#include <QString>
#include <QtGlobal>

// What the user set for one channel: the selected device list entry, the minute text and the
// duration.
struct ChannelValues
{
    qsizetype entry = -1; // -1: none selected
    QString minutes;
    int seconds = 0;
};
