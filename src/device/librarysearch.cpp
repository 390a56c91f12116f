#include "librarysearch.h"

#include <QDir>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>

QString deviceLibraryFileName()
{
    return QStringLiteral("TellUsbD101.dll");
}

QStringList libraryCandidates(const QString &programDir)
{
    // A bare name would let LoadLibrary search the current directory and PATH.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    QStringList candidates{QDir(programDir).filePath(deviceLibraryFileName())};
    if (length > 0 && length < MAX_PATH) {
        candidates
            << QDir(QString::fromWCharArray(system, int(length))).filePath(deviceLibraryFileName());
    }
    return candidates;
}

// Every candidate is a full path.
QString copyInWorkingDirectory()
{
    return {};
}
#else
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
#endif
