#include "settingsstore.h"

#include "savelock.h"
#include "settingskeys.h"
#include "settingslocation.h"
#include "unreadablefile.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {
QString settingPath(QLatin1String section, QLatin1String key)
{
    return section + QLatin1Char('/') + key;
}

std::unique_ptr<QSettings> configured(std::unique_ptr<QSettings> settings)
{
    // Never pick up values from a system-wide file: the store is the user's alone.
    settings->setFallbacksEnabled(false);
    return settings;
}

std::function<std::unique_ptr<QSettings>()> opener(const QString &iniFile)
{
    return [iniFile] {
        return configured(std::make_unique<QSettings>(iniFile, QSettings::IniFormat));
    };
}

std::function<std::unique_ptr<QSettings>()> userStoreOpener()
{
    return [] { return configured(openUserStore()); };
}
} // namespace

SettingsStore::SettingsStore() : m_open(userStoreOpener()), m_settings(m_open()) {}

SettingsStore::SettingsStore(const QString &iniFile) : m_open(opener(iniFile)), m_settings(m_open())
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::readSetting(QLatin1String section, QLatin1String key,
                                   const QString &defaultText) const
{
    const QVariant value = m_settings->value(settingPath(section, key));
    if (!value.isValid())
        return defaultText;
    // A hand-edited value with an unquoted comma reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void SettingsStore::writeSetting(QLatin1String section, QLatin1String key, const QString &text)
{
    m_settings->setValue(settingPath(section, key), text);
    m_written.insert(settingPath(section, key), text);
}

QString SettingsStore::instanceLockPath() const
{
    return instanceLockFile(location());
}

std::optional<SaveFailure> SettingsStore::save()
{
    removeEmptySaveLock(location());

    QByteArray before;
    if (m_settings->format() == QSettings::IniFormat) {
        QFile file(location());
        if (file.open(QIODevice::ReadOnly))
            before = file.readAll();
    }
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        return std::nullopt;
    case QSettings::FormatError:
        return rewriteUnreadableFile(before);
    case QSettings::AccessError:
        break;
    }
    return saveFailure(location(), whyNotWritable(location()));
}

std::optional<SaveFailure> SettingsStore::rewriteUnreadableFile(const QByteArray &unreadable)
{
    const QString path = location();
    UnreadableFileRewrite rewrite(path, unreadable);
    if (const std::optional<QString> reason = rewrite.keepOldBytes())
        return saveFailure(path, *reason);
    if (const std::optional<QString> reason = rewrite.writeCleanFile(m_written))
        return saveFailure(path, *reason);
    m_settings.reset();
    const std::optional<QString> reason = rewrite.replaceFile();
    m_settings = m_open();
    if (reason)
        return saveFailure(path, *reason);
    std::fprintf(stderr, "brisolva: %s gick inte att tolka; den gamla filen finns kvar som %s\n",
                 qPrintable(QDir::toNativeSeparators(path)),
                 qPrintable(QDir::toNativeSeparators(rewrite.keptCopy())));
    return std::nullopt;
}
