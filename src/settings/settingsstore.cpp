#include "settingsstore.h"

#include "settingskeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {
#ifdef Q_OS_WIN
constexpr QSettings::Format kUserFormat = QSettings::NativeFormat;

// The registry has no file to put a lock beside.
QString lockFolder(const QString &)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}
#else
// The native format on Unix is also INI, but named .conf; .ini is what users look for.
constexpr QSettings::Format kUserFormat = QSettings::IniFormat;

QString lockFolder(const QString &settingsFile)
{
    return QFileInfo(settingsFile).absolutePath();
}
#endif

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
} // namespace

SettingsStore::SettingsStore()
    : m_open([] {
          return configured(std::make_unique<QSettings>(kUserFormat, QSettings::UserScope,
                                                        kApplicationName, kApplicationName));
      }),
      m_settings(m_open())
{
}

SettingsStore::SettingsStore(const QString &iniFile)
    : m_open([iniFile] {
          return configured(std::make_unique<QSettings>(iniFile, QSettings::IniFormat));
      }),
      m_settings(m_open())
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
    // Not "<file>.lock": QSettings takes that one for each save.
    return QDir(lockFolder(location()))
        .filePath(QFileInfo(location()).fileName() + QStringLiteral(".running"));
}

std::optional<SaveFailure> SettingsStore::save()
{
    // QSettings guards each save with "<file>.lock". One left empty by a program killed between
    // making it and writing its owner into it would hold this save up for the lock's stale time
    // of 30 s, and the devices are switched off only after the save. Only one program uses the
    // file at a time, so an empty one is left over.
    const QFileInfo saveLock(location() + QStringLiteral(".lock"));
    if (saveLock.isFile() && saveLock.size() == 0)
        QFile::remove(saveLock.filePath());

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
    return failure(writeFailureReason());
}

// QSettings still writes a file it could not parse, but reports that as an error from then on,
// which would hide a real write failure. The file's old bytes are kept for the user and a clean
// file with this run's values replaces it in one step.
std::optional<SaveFailure> SettingsStore::rewriteUnreadableFile(const QByteArray &unreadable)
{
    const QString path = location();
    const QString kept = path + QStringLiteral(".bad");
    QSaveFile copy(kept);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(unreadable) != unreadable.size() ||
        !copy.commit()) {
        return failure(
            QStringLiteral("filen går inte att tolka och kunde inte sparas undan som %1: %2")
                .arg(QDir::toNativeSeparators(kept), copy.errorString()));
    }
    // The clean file is made aside, then put in place by QSaveFile's rename.
    QTemporaryDir scratch(QFileInfo(path).absolutePath() + QStringLiteral("/.Brisolva-XXXXXX"));
    if (!scratch.isValid())
        return failure(writeFailureReason());
    const QString cleanPath = scratch.filePath(QFileInfo(path).fileName());
    {
        QSettings clean(cleanPath, QSettings::IniFormat);
        for (auto it = m_written.cbegin(); it != m_written.cend(); ++it)
            clean.setValue(it.key(), it.value());
        clean.sync();
        if (clean.status() != QSettings::NoError)
            return failure(writeFailureReason());
    }
    QFile cleanFile(cleanPath);
    QSaveFile replacement(path);
    // The old QSettings must not write the file again once the clean one is in place.
    m_settings.reset();
    const bool replaced = cleanFile.open(QIODevice::ReadOnly) &&
                          replacement.open(QIODevice::WriteOnly) &&
                          replacement.write(cleanFile.readAll()) >= 0 && replacement.commit();
    m_settings = m_open();
    if (!replaced)
        return failure(replacement.errorString());
    std::fprintf(stderr, "brisolva: %s gick inte att tolka; den gamla filen finns kvar som %s\n",
                 qPrintable(QDir::toNativeSeparators(path)),
                 qPrintable(QDir::toNativeSeparators(kept)));
    return std::nullopt;
}

SaveFailure SettingsStore::failure(const QString &reason) const
{
    return {QStringLiteral("Inställningarna kunde inte sparas.\nFil: %1\nOrsak: %2")
                .arg(QDir::toNativeSeparators(location()), reason)};
}

QString SettingsStore::writeFailureReason() const
{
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
