#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Where the user's settings live: Brisolva/Brisolva.ini in the user's configuration folder by the
// XDG rule, $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (an unset, empty or
// relative value is ignored). The devices file follows the same rule, so both are found side by
// side whatever the working directory.
QString userSettingsFile();

// The lock file that keeps a second program off a settings file while one runs, beside it. Not
// "<file>.lock": QSettings takes that one for each save. On Windows, where the store is the
// registry, Brisolva.running in %LOCALAPPDATA%\Brisolva.
QString instanceLockFile(const QString &settingsFile);

// The user's own store: the INI file above on Linux; on Windows the registry key where programs
// of Brisolva's kind keep "application, section, key" texts,
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Brisolva, with the six values as REG_SZ
// texts in its subkeys Settings1 and Settings2.
std::unique_ptr<QSettings> openUserStore();
