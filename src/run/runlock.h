#pragma once

#include "startfailure.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class InstanceLock;
class SettingsStore;

// The instance lock of the settings file that the run uses: taken first at the start and held
// while the run lives, so that two programs never switch the same devices. A start that fails
// later lets it go at once, so that the next start can run. A run that ran hands it on to the
// process's very end: the device library is unloaded only at exit, and may still switch as it
// unloads (delivering the commands it owes), so the lock goes only after the library's end.
class RunLock
{
    Q_DISABLE_COPY_MOVE(RunLock)

public:
    RunLock();
    // Releases what it still holds.
    ~RunLock();

    // The failure when another program holds it. A lock that an earlier run in this process
    // handed on to the exit is taken back: the library it waits for is the one this run loads.
    std::optional<StartFailure> take(const SettingsStore &store);
    void release();
    // Held until the process exits, after the device library's end there.
    void holdUntilExit();

private:
    QString m_path;
    std::unique_ptr<InstanceLock> m_lock;
};
