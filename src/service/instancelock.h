#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

// Keeps a second program off one settings store: both would switch every device and both write
// the file at close. Held for the life of the process; one left by a killed program is taken
// over, whatever PID it names, as long as no live process holds it.
class InstanceLock
{
    Q_DISABLE_COPY_MOVE(InstanceLock)

public:
    explicit InstanceLock(const QString &path);

    // Nothing when this process may run: it holds the lock, or the lock cannot be made at all
    // (which is told on standard error). Otherwise the message for the user, naming the running
    // program's PID and how to stop it.
    std::optional<QString> acquire();

private:
    // Removes the lock file and takes the lock when no process holds the file.
    bool takeOverUnheld();

    QString m_path;
    QLockFile m_lock;
};
