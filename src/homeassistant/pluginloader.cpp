#include "pluginloader.h"

#include "homeassistanttexts.h"
#include "loadfailure.h"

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
