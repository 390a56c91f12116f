#include "settingslocation.h"

#include "settingskeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
#ifdef Q_OS_WIN
    // The registry has no folder to put a lock in.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    const QString folder = file.absolutePath();
#endif
    return QDir(folder).filePath(file.fileName() + QStringLiteral(".running"));
}
