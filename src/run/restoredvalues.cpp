#include "restoredvalues.h"

#include "channelinfo.h"
#include "channelsettings.h"
#include "restoredchannel.h"
#include "runtexts.h"
#include "settingsstore.h"
#include "statuslines.h"

#include <QDir>

namespace {
RestoredValues restored(const StoredChannel &stored, int channel, const QStringList &deviceNames)
{
    const ChannelInfo &info = kChannelInfo.at(channel);
    const RestoredChannel values =
        restoreChannel(stored, deviceNames, info.lowestDuration, info.highestDuration);
    return {{values.entry, values.minutes, values.seconds}, stored.device};
}
} // namespace

std::array<RestoredValues, 2> restoredValues(const SettingsStore &store,
                                             const QStringList &deviceNames)
{
    std::array<RestoredValues, 2> values;
    for (int index = 0; index < int(values.size()); ++index)
        values.at(index) = restored(readChannel(store, index), index, deviceNames);
    return values;
}

RestoredValues keptValues(int channel, const ChannelPlan &plan, const QStringList &deviceNames)
{
    const QString device = plan.device ? plan.device->name : plan.storedDevice;
    return restored({device, plan.minutes, QString::number(plan.seconds)}, channel, deviceNames);
}

std::optional<QString> unreadableAtStart(const SettingsStore &store)
{
    const std::optional<QString> reason = store.unreadable(false);
    if (!reason)
        return std::nullopt;
    return RunTexts::settingsPartlyRead(QDir::toNativeSeparators(store.location()), *reason);
}
