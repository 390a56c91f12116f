#include "instancelock.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

InstanceLock::InstanceLock(const QString &path) : m_path(path), m_lock(path)
{
    // Held for months: age must never make it stale, only a holder that is gone.
    m_lock.setStaleLockTime(0);
}

std::optional<QString> InstanceLock::acquire()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_lock.tryLock(0))
        return std::nullopt;
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock.error() == QLockFile::LockFailedError &&
        m_lock.getLockInfo(&pid, &host, &application)) {
        return QStringLiteral(
                   "Brisolva körs redan med samma inställningar (PID %1 på %2).\n"
                   "Två program skulle slå till och från varje enhet och skriva över varandras "
                   "inställningar, så det här startar inte.\n"
                   "Stäng det andra fönstret, eller stoppa det: kill %1, eller om det körs som "
                   "tjänst: systemctl --user stop brisolva")
            .arg(pid)
            .arg(host);
    }
    // A folder that cannot be written keeps the lock out, and the settings too; the switching
    // must still run, and the close then says why nothing could be saved.
    std::fprintf(stderr,
                 "brisolva: låsfilen %s kan inte skapas, så ett annat Brisolva med samma "
                 "inställningar märks inte\n",
                 QDir::toNativeSeparators(m_path).toLocal8Bit().constData());
    return std::nullopt;
}
