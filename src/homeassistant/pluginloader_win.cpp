#include "pluginloader.h"

#include "trustedcode.h"

#include <QFileInfo>

// The device library's rule on Windows: the access lists of the file and each folder above it.
QString writableByOthers(const QString &path)
{
    return QString::fromStdString(
        common::untrustedCodeReason(QFileInfo(path).absoluteFilePath().toStdString()));
}
