#include "restoredvalues.h"

#include "channelinfo.h"
#include "channelsettings.h"
#include "restoredchannel.h"

std::array<RestoredValues, 2> restoredValues(const SettingsStore &store,
                                             const QStringList &deviceNames)
{
    std::array<RestoredValues, 2> values;
    for (int index = 0; index < int(values.size()); ++index) {
        const ChannelInfo &info = kChannelInfo.at(index);
        const StoredChannel stored = readChannel(store, index);
        const RestoredChannel restored =
            restoreChannel(stored, deviceNames, info.lowestDuration, info.highestDuration);
        values.at(index) = {{restored.entry, restored.minutes, restored.seconds}, stored.device};
    }
    return values;
}
