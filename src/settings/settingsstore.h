#pragma once

#include <QSettings>
#include <QString>

#include <optional>

// The per-user store of texts addressed by section and key, under the application name.
// Reading never writes; writes reach the disk in one atomic replacement at save().
class SettingsStore
{
    Q_DISABLE_COPY_MOVE(SettingsStore)

public:
    // The user's own store: an INI file in the user's configuration folder
    // ($XDG_CONFIG_HOME/Brisolva/Brisolva.ini), the registry on Windows.
    SettingsStore();
    // An INI file of the caller's choosing.
    explicit SettingsStore(const QString &iniFile);

    QString readSetting(QLatin1String section, QLatin1String key, const QString &defaultText) const;
    void writeSetting(QLatin1String section, QLatin1String key, const QString &text);

    // Writes what has changed. On failure, the message names the file and the reason; the file
    // on disk is then still the one before.
    std::optional<QString> save();

    QString location() const { return m_settings.fileName(); }

private:
    QString writeFailureReason() const;

    QSettings m_settings;
};
