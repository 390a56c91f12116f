#pragma once

#include <QString>

// Where the user's settings live: Brisolva/Brisolva.ini in the user's configuration folder by the
// XDG rule, $XDG_CONFIG_HOME when it is an absolute path, else ~/.config (an unset, empty or
// relative value is ignored). The devices file follows the same rule, so both are found side by
// side whatever the working directory.
QString userSettingsFile();

// The lock file that keeps a second program off a settings file while one runs, beside it. Not
// "<file>.lock": QSettings takes that one for each save.
QString instanceLockFile(const QString &settingsFile);
