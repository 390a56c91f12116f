#include "settingslocation.h"

#include "settingskeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString userSettingsFile()
{
    // QSettings would take a relative XDG_CONFIG_HOME as it stands, from the working directory.
    const QString configured = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    const QString base = QDir::isAbsolutePath(configured)
                             ? configured
                             : QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QLatin1Char('/') + kApplicationName + QLatin1Char('/') +
                           kApplicationName + QStringLiteral(".ini"));
}

QString instanceLockFile(const QString &settingsFile)
{
    const QFileInfo file(settingsFile);
    return QDir(file.absolutePath()).filePath(file.fileName() + QStringLiteral(".running"));
}

std::unique_ptr<QSettings> openUserStore()
{
    // The native format on Unix is also INI, but named .conf; .ini is what users look for.
    return std::make_unique<QSettings>(userSettingsFile(), QSettings::IniFormat);
}
