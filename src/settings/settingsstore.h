#pragma once

#include "inifileedit.h"
#include "savefailure.h"

#include <QMap>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The per-user store of texts addressed by section and key, under the application name.
// Reading never writes; writes reach the disk in one atomic replacement at save(). In an INI file
// only the values that changed are rewritten; the rest of the file stays as the user wrote it.
class SettingsStore
{
    Q_DISABLE_COPY_MOVE(SettingsStore)

public:
    // The user's own store: an INI file in the user's configuration folder (see
    // userSettingsFile()), the registry on Windows.
    SettingsStore();
    // An INI file of the caller's choosing.
    explicit SettingsStore(const QString &iniFile);
    ~SettingsStore();

    QString readSetting(QLatin1String section, QLatin1String key, const QString &defaultText) const;
    void writeSetting(QLatin1String section, QLatin1String key, const QString &text);

    // Writes what has changed; nothing means it was saved. On failure the file on disk is still
    // the one before. A file that proves not to be INI is kept beside the new one as
    // "<name>.bad".
    [[nodiscard]] std::optional<SaveFailure> save();

    QString location() const { return m_settings->fileName(); }
    // Why the file could not be read, so that what it gave are the defaults (see
    // whyUnreadable); none when it was read, or is not a file.
    std::optional<QString> unreadable(bool mustExist) const;
    // The lock file that keeps a second program off this store while one runs.
    QString instanceLockPath() const;

private:
    std::optional<SaveFailure> saveIniFile();
    std::optional<SaveFailure> saveThroughQSettings(const QByteArray &before);
    std::optional<SaveFailure> rewriteUnreadableFile(const QByteArray &unreadable);

    std::function<std::unique_ptr<QSettings>()> m_open;
    std::unique_ptr<QSettings> m_settings;
    // Everything written in this run, for a clean rewrite of a file that is not INI.
    QMap<QString, QString> m_written;
    // What save() is still to write into an INI file, by section and key.
    QMap<QString, IniChange> m_pending;
};
