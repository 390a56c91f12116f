#include "storedkeys.h"

#include "inifileedit.h"
#include "settingskeys.h"
#include "settingsstore.h"

#include <QFile>

namespace {
// The file's bytes, once per reading, only where a key was refused: for its line.
QByteArray fileBytes(const SettingsStore &store)
{
    QFile file(store.location());
    if (!store.location().endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) ||
        !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
} // namespace

StoredKeys readStoredKeys(const SettingsStore &store, int channel)
{
    const QLatin1String section = kChannelSections.at(channel);
    StoredKeys stored;
    std::optional<QByteArray> bytes;
    for (const ScheduleKeyName &entry : kScheduleKeyNames) {
        const QString text = store.readSetting(section, entry.name, QString());
        const std::optional<QString> reason = readScheduleKey(stored.keys, entry.key, text);
        if (!reason)
            continue;
        if (!bytes)
            bytes = fileBytes(store);
        stored.refused << KeyRefusal{entry.key, text, *reason,
                                     iniKeyLine(*bytes, section, entry.name)};
    }
    return stored;
}
