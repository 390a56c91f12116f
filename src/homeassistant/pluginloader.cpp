#include "pluginloader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QStringList pluginCandidates(const QString &programDir)
{
    const QString file = QString::fromLatin1(homeassistant::kPluginFile);
    return {QDir(programDir).filePath(file),
            QDir::cleanPath(
                QDir(programDir).filePath(QStringLiteral(BRISOLVA_DEVICE_LIBRARY_DIR "/") + file))};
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
