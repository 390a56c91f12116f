#include "pluginloader.h"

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

homeassistant::TransportFactory loadPlugin(const QStringList &candidates, QString &problem)
{
    const auto refuse = [&problem](const QString &path, const QString &reason) {
        problem = QStringLiteral("Home Assistant: insticksmodulen %1 kan inte användas: %2; "
                                 "inget publiceras")
                      .arg(QDir::toNativeSeparators(path), reason);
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
            return refuse(candidate, library.errorString());
        const auto factory = reinterpret_cast<homeassistant::TransportFactory>(
            library.resolve(homeassistant::kTransportFactory));
        if (!factory) {
            return refuse(candidate, QStringLiteral("%1 saknas; den hör inte till programmet")
                                         .arg(QLatin1String(homeassistant::kTransportFactory)));
        }
        return factory;
    }
    problem =
        QStringLiteral("Home Assistant: insticksmodulen %1 finns inte; sökt: %2; inget "
                       "publiceras")
            .arg(QLatin1String(homeassistant::kPluginFile), candidates.join(QStringLiteral(", ")));
    return nullptr;
}
