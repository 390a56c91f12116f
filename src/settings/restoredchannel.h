#pragma once

#include "channelsettings.h"

#include <QString>
#include <QStringList>

// What a channel starts with, from its stored texts: the window and the headless program take
// the stored values by these same rules.
struct RestoredChannel
{
    qsizetype entry = -1; // the first device list entry with exactly the stored name; -1: none
    QString minutes;      // the stored text whole, or "59" for a number above 59
    int seconds = 0;      // the stored number within the slider's range, or the default
};

RestoredChannel restoreChannel(const StoredChannel &stored, const QStringList &deviceNames,
                               int lowestSeconds, int highestSeconds);
