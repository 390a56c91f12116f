#include "instancelock.h"

#include "startupmessages.h"

#include <QDir>
#include <QFileInfo>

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
    if (m_lock.error() == QLockFile::LockFailedError) {
        // Held by a running program even when its owner cannot be read from the file.
        qint64 pid = 0;
        QString host;
        QString application;
        bool known = m_lock.getLockInfo(&pid, &host, &application);
        if (!known) {
            // A holder writes its PID right after making the file. One still without it a
            // moment later was left by a program killed in between.
            if (m_lock.tryLock(100))
                return std::nullopt;
            known = m_lock.getLockInfo(&pid, &host, &application);
            if (!known && m_lock.removeStaleLockFile() && m_lock.tryLock(0))
                return std::nullopt;
        }
        const QString who =
            known ? QStringLiteral("PID %1 på %2").arg(pid).arg(host)
                  : QStringLiteral("i låsfilen %1").arg(QDir::toNativeSeparators(m_path));
        const QString kill =
            known ? QStringLiteral("kill %1").arg(pid) : QStringLiteral("kill PID");
        return QStringLiteral(
                   "Brisolva körs redan med samma inställningar (%1).\n"
                   "Två program skulle slå till och från varje enhet och skriva över varandras "
                   "inställningar, så det här startar inte.\n"
                   "Stäng det andra fönstret, eller stoppa det: %2, eller om det körs som "
                   "tjänst: systemctl --user stop brisolva")
            .arg(who, kill);
    }
    // A folder that cannot be written keeps the lock out, and the settings too; the switching
    // must still run, and the close then says why nothing could be saved.
    printStartupMessage(QStringLiteral("låsfilen %1 kan inte skapas, så ett annat Brisolva med "
                                       "samma inställningar märks inte")
                            .arg(QDir::toNativeSeparators(m_path)));
    return std::nullopt;
}
