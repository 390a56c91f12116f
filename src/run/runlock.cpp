#include "runlock.h"

#include "instancelock.h"
#include "settingsstore.h"
#include "startupmessages.h"

#include <QFileInfo>

#include <cstdlib>
#include <map>
#include <mutex>

namespace {
// Never destroyed: the handler at exit may run after the statics of this file are gone.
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

void releaseAtExit()
{
    HeldUntilExit &held = heldUntilExit();
    const std::lock_guard lock(held.mutex);
    for (auto &[path, instanceLock] : held.locks) {
        // A folder removed meanwhile (a test's) has no file left to remove.
        if (!QFileInfo::exists(path))
            instanceLock.release();
    }
    held.locks.clear();
}

// Handlers at exit run in the reverse order of their registration, and the destructors of
// static objects among them, those of a library loaded later included: registered before any
// device library is loaded, this one runs after the library's own end.
void releaseAfterTheLibrarysEnd()
{
    static const bool registered = std::atexit(releaseAtExit) == 0;
    Q_UNUSED(registered);
}
} // namespace

RunLock::RunLock() = default;

RunLock::~RunLock() = default;

std::optional<StartFailure> RunLock::take(const SettingsStore &store)
{
    releaseAfterTheLibrarysEnd();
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
