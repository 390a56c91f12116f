#include "pluginloader.h"

#include "homeassistanttexts.h"
#include "loadfailure.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>

QStringList pluginCandidates(const QString &programDir)
{
    const QString file = QString::fromLatin1(homeassistant::kPluginFile);
    return {QDir(programDir).filePath(file),
            QDir::cleanPath(
                QDir(programDir).filePath(QStringLiteral(BRISOLVA_DEVICE_LIBRARY_DIR "/") + file))};
}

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

homeassistant::TransportFactory loadPlugin(const QStringList &candidates, QString &problem)
{
    const auto refuse = [&problem](const QString &path, const QString &reason) {
        problem = HomeAssistantTexts::pluginUnusable(QDir::toNativeSeparators(path), reason);
        return nullptr;
    };
    for (const QString &candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        if (const QString writable = writableByOthers(candidate); !writable.isEmpty())
            return refuse(candidate, writable);
        QLibrary library(candidate);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load())
            return refuse(candidate, loadFailureReason(candidate, library.errorString()));
        const auto factory = reinterpret_cast<homeassistant::TransportFactory>(
            library.resolve(homeassistant::kTransportFactory));
        if (!factory) {
            return refuse(candidate, HomeAssistantTexts::entryMissing(
                                         QLatin1String(homeassistant::kTransportFactory)));
        }
        return factory;
    }
    problem =
        HomeAssistantTexts::pluginMissing(QLatin1String(homeassistant::kPluginFile), candidates);
    return nullptr;
}
