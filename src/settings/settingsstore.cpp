#include "settingsstore.h"

#include "settingskeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
#ifdef Q_OS_WIN
constexpr QSettings::Format kUserFormat = QSettings::NativeFormat;
#else
// The native format on Unix is also INI, but named .conf; .ini is what users look for.
constexpr QSettings::Format kUserFormat = QSettings::IniFormat;
#endif

QString settingPath(QLatin1String section, QLatin1String key)
{
    return section + QLatin1Char('/') + key;
}
} // namespace

SettingsStore::SettingsStore()
    : m_settings(kUserFormat, QSettings::UserScope, kApplicationName, kApplicationName)
{
    // Never pick up values from a system-wide file: the store is the user's alone.
    m_settings.setFallbacksEnabled(false);
}

SettingsStore::SettingsStore(const QString &iniFile) : m_settings(iniFile, QSettings::IniFormat)
{
    m_settings.setFallbacksEnabled(false);
}

QString SettingsStore::readSetting(QLatin1String section, QLatin1String key,
                                   const QString &defaultText) const
{
    const QVariant value = m_settings.value(settingPath(section, key));
    if (!value.isValid())
        return defaultText;
    // A hand-edited value with an unquoted comma reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void SettingsStore::writeSetting(QLatin1String section, QLatin1String key, const QString &text)
{
    m_settings.setValue(settingPath(section, key), text);
}

std::optional<QString> SettingsStore::save()
{
    m_settings.sync();
    if (m_settings.status() == QSettings::NoError)
        return std::nullopt;
    return QStringLiteral("Inställningarna kunde inte sparas.\nFil: %1\nOrsak: %2")
        .arg(QDir::toNativeSeparators(location()), writeFailureReason());
}

QString SettingsStore::writeFailureReason() const
{
    if (m_settings.status() == QSettings::FormatError)
        return QStringLiteral("filen går inte att tolka");
    // QSettings only says that access failed; trying the same write again tells why.
    const QFileInfo file(location());
    if (!QDir().mkpath(file.absolutePath()))
        return QStringLiteral("mappen %1 kan inte skapas")
            .arg(QDir::toNativeSeparators(file.absolutePath()));
    QSaveFile probe(file.absoluteFilePath());
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return QStringLiteral("filen kunde inte skrivas (är disken full?)");
}
