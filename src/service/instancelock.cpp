#include "instancelock.h"

#include "servicetexts.h"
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
    if (m_lock.error() != QLockFile::LockFailedError) {
        // A folder that cannot be written keeps the lock out, and the settings too; the
        // switching must still run, and the close then says why nothing could be saved.
        printStartupMessage(ServiceTexts::lockNotMade(QDir::toNativeSeparators(m_path)));
        return std::nullopt;
    }
    // Qt takes over a lock whose PID is gone by itself. One that names a live process named like
    // this program may be stale all the same: in a PID namespace (a container restarted,
    // unshare -pf) the program restarted is PID 1 again and reads its own PID from the lock of
    // its killed predecessor; another Brisolva, on other settings, may have the PID of a dead one.
    if (!m_lock.getLockInfo(nullptr, nullptr, nullptr)) {
        // A holder writes its PID right after making the file. One still without it a moment
        // later was left by a program killed in between.
        if (m_lock.tryLock(100))
            return std::nullopt;
    }
    if (takeOverUnheld())
        return std::nullopt;

    qint64 pid = 0;
    QString host;
    const bool known = m_lock.getLockInfo(&pid, &host, nullptr);
    const QString who = known ? ServiceTexts::heldBy(pid, host)
                              : ServiceTexts::heldInLockFile(QDir::toNativeSeparators(m_path));
    return ServiceTexts::alreadyRunning(
        who, ServiceTexts::stopTheOther(known ? std::optional<qint64>(pid) : std::nullopt));
}

bool InstanceLock::takeOverUnheld()
{
    // Only the holder's own hold on the file is a sound test, for it ends with the holder:
    // removeStaleLockFile() takes the file's flock before it deletes the file, and on Windows
    // fails while the holder has it open. Taken while holding the lock Qt itself removes stale
    // locks under, so that two programs starting at once cannot each remove the other's new
    // lock; one that cannot be had within a second was left by a program killed in between.
    QLockFile removing(m_path + QStringLiteral(".rmlock"));
    removing.tryLock(1000);
    return m_lock.removeStaleLockFile() && m_lock.tryLock(0);
}
