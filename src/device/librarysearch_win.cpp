#include "librarysearch.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace {
QString folderFrom(UINT(WINAPI *get)(LPWSTR, UINT))
{
    wchar_t folder[MAX_PATH];
    const UINT length = get(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(folder, int(length)));
}
} // namespace

QString deviceLibraryFileName()
{
    return QStringLiteral("TellUsbD101.dll");
}

// The order of the system's own search for a bare name, without the working directory: a bare
// name would let LoadLibrary look there.
QStringList libraryCandidates(const QString &programDir)
{
    QStringList folders{programDir};
    // On 32-bit code under 64-bit Windows the system folder is SysWOW64, which the call gives.
    for (const QString &folder :
         {folderFrom(GetSystemDirectoryW), folderFrom(GetWindowsDirectoryW)}) {
        if (!folder.isEmpty())
            folders << folder;
    }
    for (const QString &entry : qEnvironmentVariable("PATH").split(QLatin1Char(';'))) {
        const QString folder = QDir::fromNativeSeparators(entry.trimmed());
        // A relative entry is read against the working directory.
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
            folders << folder;
    }
    QStringList candidates;
    for (const QString &folder : folders) {
        const QString candidate = QDir::cleanPath(QDir(folder).filePath(deviceLibraryFileName()));
        if (!candidates.contains(candidate, Qt::CaseInsensitive))
            candidates << candidate;
    }
    return candidates;
}

// Every candidate is a full path.
QString copyInWorkingDirectory()
{
    return {};
}

void restrictLibrarySearch()
{
    // The program's folder, System32 and folders added by AddDllDirectory: not the working
    // directory, not PATH.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetDllDirectoryW(L"");
}

void allowDependenciesBeside(const QString &libraryPath)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(libraryPath).absolutePath());
    AddDllDirectory(reinterpret_cast<const wchar_t *>(folder.utf16()));
}
