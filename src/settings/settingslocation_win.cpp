#include "settingslocation.h"

#include "settingskeys.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kRegistryKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + kApplicationName;
} // namespace

// Not the user's store on Windows, which is the registry: an INI file there is one a caller
// names, as the tests do.
QString userSettingsFile()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QLatin1Char('/') + kApplicationName + QLatin1Char('/') +
                           kApplicationName + QStringLiteral(".ini"));
}

QString instanceLockFile(const QString &settingsFile)
{
    if (settingsFile.startsWith(QLatin1String("\\HKEY_")) ||
        settingsFile.startsWith(QLatin1String("HKEY_"))) {
        // The registry has no folder to put a lock in.
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QLatin1Char('/') + kApplicationName;
        QDir().mkpath(folder);
        return QDir(folder).filePath(kApplicationName + QStringLiteral(".running"));
    }
    const QFileInfo file(settingsFile);
    return QDir(file.absolutePath()).filePath(file.fileName() + QStringLiteral(".running"));
}

std::unique_ptr<QSettings> openUserStore()
{
    return std::make_unique<QSettings>(kRegistryKey, QSettings::NativeFormat);
}
