#include "runlock.h"

#include "instancelock.h"
#include "settingsstore.h"
#include "startupmessages.h"

RunLock::RunLock() = default;

RunLock::~RunLock() = default;

std::optional<StartFailure> RunLock::take(const SettingsStore &store)
{
    m_lock = std::make_unique<InstanceLock>(store.instanceLockPath());
    if (const std::optional<QString> refusal = m_lock->acquire()) {
        m_lock.reset();
        return StartFailure{kAlreadyRunningStatus, *refusal};
    }
    return std::nullopt;
}

void RunLock::release()
{
    m_lock.reset();
}
