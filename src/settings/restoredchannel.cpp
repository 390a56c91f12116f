#include "restoredchannel.h"

#include "deviceselection.h"
#include "minutefield.h"

RestoredChannel restoreChannel(const StoredChannel &stored, const QStringList &deviceNames,
                               int lowestSeconds, int highestSeconds)
{
    return {firstEntryNamed(deviceNames, stored.device), clampedMinuteText(stored.minutes),
            restoredSeconds(stored.seconds, lowestSeconds, highestSeconds)};
}
