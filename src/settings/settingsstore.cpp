#include "settingsstore.h"

#include "inifileedit.h"
#include "savelock.h"
#include "settingskeys.h"
#include "settingslocation.h"
#include "settingstexts.h"
#include "unreadablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
QString settingPath(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

// A value as the program reads it: a hand-edited one with an unquoted comma reads back as a list.
QString readText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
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
#ifdef Q_OS_WIN
    return [] {
        return configured(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                      kApplicationName, kApplicationName));
    };
#else
    // The native format on Unix is also INI, but named .conf; .ini is what users look for.
    return opener(userSettingsFile());
#endif
}

struct IniReading
{
    bool readable = false;
    QMap<QString, QVariant> values;
};

// What QSettings reads from these bytes, put at a path of their own: QSettings keeps what it
// read of a path for the life of the process, and does not read an unchanged file again.
IniReading readAsQSettingsDoes(const QString &scratchFile, const QByteArray &bytes)
{
    QSaveFile file(scratchFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    QSettings settings(scratchFile, QSettings::IniFormat);
    settings.setFallbacksEnabled(false);
    IniReading reading;
    for (const QString &key : settings.allKeys())
        reading.values.insert(key, settings.value(key));
    reading.readable = settings.status() == QSettings::NoError;
    return reading;
}

// The file as QSettings writes it whole, from what it reads of before and the changes.
QByteArray writtenAsQSettingsDoes(const QString &scratchFile, const QByteArray &before,
                                  const QList<IniChange> &changes)
{
    {
        QSaveFile file(scratchFile);
        if (file.open(QIODevice::WriteOnly) && file.write(before) == before.size())
            file.commit();
        QSettings settings(scratchFile, QSettings::IniFormat);
        settings.setFallbacksEnabled(false);
        for (const IniChange &change : changes)
            settings.setValue(settingPath(change.section, change.key), change.value);
    }
    QFile written(scratchFile);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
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
    // What this store wrote, saved or not: QSettings may still hold the file as it first read it.
    if (const auto written = m_written.constFind(settingPath(section, key));
        written != m_written.cend())
        return *written;
    const QVariant value = m_settings->value(settingPath(section, key));
    return value.isValid() ? readText(value) : defaultText;
}

void SettingsStore::writeSetting(QLatin1String section, QLatin1String key, const QString &text)
{
    m_written.insert(settingPath(section, key), text);
    if (m_settings->format() == QSettings::IniFormat)
        m_pending.insert(settingPath(section, key), IniChange{section, key, text});
    else
        m_settings->setValue(settingPath(section, key), text);
}

std::optional<QString> SettingsStore::unreadable(bool mustExist) const
{
    if (m_settings->format() != QSettings::IniFormat)
        return std::nullopt;
    return whyUnreadable(location(), m_settings->status(), mustExist);
}

QString SettingsStore::instanceLockPath() const
{
    return instanceLockFile(location());
}

std::optional<SaveFailure> SettingsStore::save()
{
    removeEmptySaveLock(location());
    if (m_settings->format() == QSettings::IniFormat)
        return saveIniFile();
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return std::nullopt;
    return saveFailure(location(), whyNotWritable(location()));
}

// QSettings would write the whole file anew from what it read, without the user's comments, in
// an order of its own and without quotes it does not need. Only the values changed are
// written here, under QSettings' own lock, and the file replaced in one step as QSettings does.
std::optional<SaveFailure> SettingsStore::saveIniFile()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    const QString path = location();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock())
        return saveFailure(path, whyNotWritable(path));

    QByteArray before;
    if (QFile file(path); file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return saveFailure(path, whyNotWritable(path));
        before = file.readAll();
    }
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        lock.unlock();
        return saveThroughQSettings(before);
    }
    const IniReading old =
        readAsQSettingsDoes(scratch.filePath(QStringLiteral("before.ini")), before);
    if (!old.readable) {
        lock.unlock();
        return rewriteUnreadableFile(before);
    }
    QList<IniChange> changes;
    QMap<QString, QVariant> expected = old.values;
    for (const IniChange &change : std::as_const(m_pending)) {
        const QString key = settingPath(change.section, change.key);
        // A value the file already holds stays as it is written there, quotes and all.
        if (old.values.contains(key) && readText(old.values.value(key)) == change.value)
            continue;
        changes << change;
        expected.insert(key, change.value);
    }
    if (!changes.isEmpty()) {
        QByteArray after = editedIniFile(before, changes);
        // Should the edit read back otherwise than meant, the file is written as QSettings
        // writes it: its comments are lost, but never a value.
        if (const IniReading edited =
                readAsQSettingsDoes(scratch.filePath(QStringLiteral("after.ini")), after);
            !edited.readable || edited.values != expected)
            after = writtenAsQSettingsDoes(scratch.filePath(QStringLiteral("whole.ini")), before,
                                           changes);
        QSaveFile replacement(path);
        if (!replacement.open(QIODevice::WriteOnly) || replacement.write(after) != after.size() ||
            !replacement.commit())
            return saveFailure(path, whyNotWritable(path));
    }
    m_pending.clear();
    return std::nullopt;
}

// Where no scratch folder can be had: QSettings writes the whole file, as it always did.
std::optional<SaveFailure> SettingsStore::saveThroughQSettings(const QByteArray &before)
{
    for (const IniChange &change : std::as_const(m_pending))
        m_settings->setValue(settingPath(change.section, change.key), change.value);
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        m_pending.clear();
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
    m_pending.clear();
    std::fprintf(
        stderr, "brisolva: %s\n",
        qPrintable(SettingsTexts::unreadableReplaced(
            QDir::toNativeSeparators(path), QDir::toNativeSeparators(rewrite.keptCopy()))));
    return std::nullopt;
}
