#include "newfile.h"

#include <QFile>

#include <io.h>
#include <windows.h>

#include <cerrno>

bool syncToDisk(QTemporaryFile &draft)
{
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(draft.handle())));
}

// A rename on Windows never replaces a file that is there (MoveFileEx without its replace flag).
int placeOnce(QTemporaryFile &draft, const QString &path)
{
    // Renamed, the draft would still be removed as a temporary file at its end.
    draft.setAutoRemove(false);
    if (draft.rename(path))
        return 0;
    draft.setAutoRemove(true);
    return QFile::exists(path) ? EEXIST : EACCES;
}

// NTFS journals the new name itself.
void syncFolder(const QString &) {}
