#include "runlock.h"

#include "instancelock.h"
#include "settingsstore.h"
#include "startupmessages.h"

#include <map>
#include <mutex>

namespace {
// Never destroyed, nor the locks in it: a lock handed on to the exit is let go by the system as
// the process ends, after everything else, the device library's unload and its destructors
// included. Its file stays behind, naming a PID that is gone, and the next start takes it over.
struct HeldUntilExit
{
    std::mutex mutex;
    std::map<QString, std::unique_ptr<InstanceLock>> locks;
};

HeldUntilExit &heldUntilExit()
{
    static auto *const held = new HeldUntilExit;
    return *held;
}
} // namespace

RunLock::RunLock() = default;

RunLock::~RunLock() = default;

std::optional<StartFailure> RunLock::take(const SettingsStore &store)
{
    m_path = store.instanceLockPath();
    {
        HeldUntilExit &held = heldUntilExit();
        const std::lock_guard lock(held.mutex);
        if (const auto found = held.locks.find(m_path); found != held.locks.end()) {
            m_lock = std::move(found->second);
            held.locks.erase(found);
            return std::nullopt;
        }
    }
    m_lock = std::make_unique<InstanceLock>(m_path);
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

void RunLock::holdUntilExit()
{
    if (!m_lock)
        return;
    HeldUntilExit &held = heldUntilExit();
    const std::lock_guard lock(held.mutex);
    held.locks[m_path] = std::move(m_lock);
}
