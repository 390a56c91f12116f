#include "programsettings.h"

#include "settingskeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

QString programSettingsFile(const QString &configHome)
{
    const QString name = QString(kApplicationName);
    return QDir(configHome).filePath(name + QLatin1Char('/') + name + QStringLiteral(".ini"));
}

void writeProgramSettings(const QString &file, const StoredChannels &channels)
{
    QDir().mkpath(QFileInfo(file).path());
    QSettings settings(file, QSettings::IniFormat);
    settings.clear();
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        const StoredChannel &values = channels.at(channel);
        settings.beginGroup(kChannelSections.at(channel));
        if (values.device)
            settings.setValue(kDeviceKey.name, *values.device);
        settings.setValue(kMinutesKey.name, values.minutes);
        settings.setValue(kSecondsKey.name, values.seconds);
        settings.endGroup();
    }
    settings.sync();
}
