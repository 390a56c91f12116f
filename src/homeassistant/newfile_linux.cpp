#include "newfile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool syncToDisk(QTemporaryFile &draft)
{
    return ::fsync(draft.handle()) == 0;
}

// link(2) never replaces what is there.
int placeOnce(QTemporaryFile &draft, const QString &path)
{
    if (::link(QFile::encodeName(draft.fileName()).constData(),
               QFile::encodeName(path).constData()) != 0)
        return errno;
    return 0;
}

void syncFolder(const QString &folder)
{
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
