/*
 * Turns what the settings store holds into channel values that fit the current device list, and
 * words the lines for what could not be read. Both a fresh read and the values kept at a failed
 * reload pass through restored(), so that the device entry is found anew among the given names and
 * the duration is held to the channel's range in the same way.
 */
#include "restoredvalues.h"

#include "channelinfo.h"
#include "channelsettings.h"
#include "restoredchannel.h"
#include "runtexts.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "statuslines.h"

#include "printablename.h"

#include <QDir>

namespace {
RestoredValues restored(const StoredChannel &stored, int channel, const QStringList &deviceNames)
{
    const ChannelInfo &info = kChannelInfo.at(channel);
    const RestoredChannel values =
        restoreChannel(stored, deviceNames, info.lowestDuration, info.highestDuration);
    RestoredValues result;
    result.values.entry = values.entry;
    result.values.minutes = values.minutes;
    result.values.seconds = values.seconds;
    result.storedDevice = stored.device;
    return result;
}
} // namespace

std::array<RestoredValues, 2> restoredValues(const SettingsStore &store,
                                             const QStringList &deviceNames)
{
    std::array<RestoredValues, 2> values;
    const QString origin = QDir::toNativeSeparators(store.location());
    for (int index = 0; index < int(values.size()); ++index) {
        values.at(index) = restored(readChannel(store, index), index, deviceNames);
        StoredKeys keys = readStoredKeys(store, index);
        values.at(index).values.keys = keys.keys;
        values.at(index).refusedKeys = std::move(keys.refused);
        // Every key gets the store as its origin here; a reload puts back the earlier origin of a
        // refused key.
        values.at(index).keyOrigins.fill(origin);
    }
    return values;
}

RestoredValues keptValues(int channel, const ChannelPlan &plan, const QStringList &deviceNames)
{
    // A plan without a device may still carry the stored name, so a missing device can be found
    // once the list has it.
    const QString device = plan.device ? plan.device->name : plan.storedDevice;
    // The seconds go back to text because the stored form holds the duration as text.
    RestoredValues kept =
        restored({device, plan.minutes, QString::number(plan.seconds)}, channel, deviceNames);
    // The keys are already parsed, so they are copied as they are, and refusedKeys stays empty.
    kept.values.keys = plan.keys;
    kept.keyOrigins = plan.keyOrigins;
    return kept;
}

QStringList keyRefusalLines(const SettingsStore &store, int channel,
                            const QList<KeyRefusal> &refused, bool atStart)
{
    QStringList lines;
    const QString path = QDir::toNativeSeparators(store.location());
    for (const KeyRefusal &key : refused) {
        const QString where =
            RunTexts::keyPlace(printableName(path), kChannelSections.at(channel), key.line);
        const QString name = scheduleKeyName(key.key);
        const QString text = RunTexts::quoted(printableName(key.text));
        lines << (atStart ? RunTexts::keyRefusedAtStart(where, name, text, key.reason)
                          : RunTexts::keyRefusedAtReload(where, name, text, key.reason));
    }
    return lines;
}

std::optional<QString> unreadableAtStart(const SettingsStore &store)
{
    const std::optional<QString> reason = store.unreadable(false);
    if (!reason)
        return std::nullopt;
    return RunTexts::settingsPartlyRead(QDir::toNativeSeparators(store.location()), *reason);
}
