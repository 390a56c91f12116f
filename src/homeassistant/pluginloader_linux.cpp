#include "pluginloader.h"

#include "homeassistanttexts.h"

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
        return HomeAssistantTexts::writableFile(at);
    for (QString folder = QFileInfo(at).absolutePath();;
         folder = QFileInfo(folder).absolutePath()) {
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IWOTH) &&
            !(info.st_mode & S_ISVTX)) {
            return HomeAssistantTexts::writableFolder(folder);
        }
        if (folder == QLatin1String("/"))
            return {};
    }
}
