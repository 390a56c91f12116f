#include "librarysearch.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The loader reads an empty or relative LD_LIBRARY_PATH entry against the working directory.
// Absolute entries become full-path candidates of their own; the others are left out.
QStringList libraryPathCandidates()
{
    QStringList candidates;
    for (const QString &entry : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'))) {
        if (entry.startsWith(QLatin1Char('/')))
            candidates << QDir(entry).filePath(deviceLibraryFileName());
    }
    return candidates;
}
} // namespace

QString deviceLibraryFileName()
{
    return QStringLiteral("libTellUsbD101.so");
}

QStringList libraryCandidates(const QString &programDir)
{
    // Beside the program when run from the build tree, in the library folder when installed.
    return QStringList{QDir(programDir).filePath(deviceLibraryFileName()),
                       QDir(programDir)
                           .filePath(QStringLiteral(BRISOLVA_DEVICE_LIBRARY_DIR "/") +
                                     deviceLibraryFileName())} +
           libraryPathCandidates()
           // A name without a slash goes to the system's library search.
           + QStringList{deviceLibraryFileName()};
}

QString copyInWorkingDirectory()
{
    for (const QString &entry : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'))) {
        if (entry.startsWith(QLatin1Char('/')))
            continue;
        const QString path =
            QDir(entry.isEmpty() ? QStringLiteral(".") : entry).filePath(deviceLibraryFileName());
        if (QFileInfo::exists(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

void restrictLibrarySearch() {}

void allowDependenciesBeside(const QString &) {}
