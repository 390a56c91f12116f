#include "channelsettings.h"

#include "settingskeys.h"
#include "settingsstore.h"

#include <algorithm>

StoredChannel readChannel(const SettingsStore &store, int channel)
{
    const QLatin1String section = kChannelSections.at(channel);
    return {store.readSetting(section, kDeviceKey.name, kDeviceKey.defaultText),
            store.readSetting(section, kMinutesKey.name, kMinutesKey.defaultText),
            store.readSetting(section, kSecondsKey.name, kSecondsKey.defaultText)};
}

void writeChannel(SettingsStore &store, int channel, const std::optional<QString> &device,
                  const QString &minutes, int seconds)
{
    const QLatin1String section = kChannelSections.at(channel);
    if (device)
        store.writeSetting(section, kDeviceKey.name, *device);
    store.writeSetting(section, kMinutesKey.name, minutes);
    store.writeSetting(section, kSecondsKey.name, QString::number(seconds));
}

int restoredSeconds(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return std::clamp(QString(kSecondsKey.defaultText).toInt(), lowest, highest);
    return int(std::clamp<qlonglong>(value, lowest, highest));
}

std::optional<QString> storedDevice(const std::optional<QString> &selectedName, bool changedThisRun)
{
    if (selectedName)
        return selectedName;
    return changedThisRun ? std::optional(QString()) : std::nullopt;
}
