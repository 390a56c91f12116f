#include "savelock.h"

#include <QFile>
#include <QFileInfo>

void removeEmptySaveLock(const QString &settingsFile)
{
    const QFileInfo saveLock(settingsFile + QStringLiteral(".lock"));
    if (saveLock.isFile() && saveLock.size() == 0)
        QFile::remove(saveLock.filePath());
}
