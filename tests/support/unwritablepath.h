#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// A settings file path inside `dir` that no one can write, root included (root ignores
// permissions): its folder is a plain file.
inline QString unwritableSettingsPath(const QString &dir)
{
    const QString blocker = QDir(dir).filePath("blocked");
    QFile file(blocker);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(blocker));
    return QDir(blocker).filePath("Brisolva.ini");
}
