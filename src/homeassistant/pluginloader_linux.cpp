#include "pluginloader.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

// The device library's rule (src/device/devicelibrary.cpp), as ssh refuses a key others can
// write.
QString writableByOthers(const QString &path)
{
    const QString at = QFileInfo(path).absoluteFilePath();
    struct stat info = {};
    if (::stat(QFile::encodeName(at).constData(), &info) == 0 && (info.st_mode & S_IWOTH))
        return QStringLiteral("filen kan skrivas av alla användare (chmod o-w %1)").arg(at);
    for (QString folder = QFileInfo(at).absolutePath();;
         folder = QFileInfo(folder).absolutePath()) {
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IWOTH) &&
            !(info.st_mode & S_ISVTX)) {
            return QStringLiteral("mappen %1 kan skrivas av alla användare (chmod o-w %1)")
                .arg(folder);
        }
        if (folder == QLatin1String("/"))
            return {};
    }
}
