#pragma once

#include <QFile>
#include <QString>

// The files a running process has mapped, as /proc/PID/maps lists them: what it has loaded.
inline QString mappedFiles(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
}
