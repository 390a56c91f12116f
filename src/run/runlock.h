#pragma once

#include "startfailure.h"

#include <QtGlobal>

#include <memory>
#include <optional>

class InstanceLock;
class SettingsStore;

// The instance lock of the settings file that the run uses: taken first at the start and held
// while the run lives, so that two programs never switch the same devices. A start that fails
// later lets it go at once, so that the next start can run.
class RunLock
{
    Q_DISABLE_COPY_MOVE(RunLock)

public:
    RunLock();
    ~RunLock();

    // The failure when another program holds it.
    std::optional<StartFailure> take(const SettingsStore &store);
    void release();

private:
    std::unique_ptr<InstanceLock> m_lock;
};
