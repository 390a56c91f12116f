#include "callwatch.h"

#include "channeltexts.h"
#include "printablename.h"
#include "runtexts.h"

namespace {
qint64 wholeSeconds(std::chrono::steady_clock::duration waited)
{
    return std::chrono::duration_cast<std::chrono::seconds>(waited).count();
}
} // namespace

QString CallWatch::deviceText(const DeviceEntry &device)
{
    if (device.name.isEmpty())
        return RunTexts::deviceId(device.id);
    return ChannelTexts::device(printableName(device.name), device.id);
}

QString CallWatch::Call::text() const
{
    return device ? RunTexts::callFor(function, deviceText(*device)) : function;
}

CallWatch::CallWatch(Told told, std::chrono::milliseconds bound)
    : m_told(std::move(told)), m_bound(bound), m_thread([this] { watch(); })
{
}

CallWatch::~CallWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CallWatch::enter(Call call)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_call = std::move(call);
        m_enteredAt = Steady::now();
        ++m_serial;
        // A watcher waiting for the bound of an earlier call finds this one when it wakes.
        wake = m_watcherIdle;
    }
    if (wake)
        m_wake.notify_one();
}

std::chrono::milliseconds CallWatch::leave()
{
    std::unique_lock lock(m_mutex);
    const auto took = Steady::now() - m_enteredAt;
    const Call call = std::move(*m_call);
    m_call.reset();
    const bool told = m_toldSerial == m_serial;
    lock.unlock();
    if (told && m_told.answered)
        m_told.answered(call, wholeSeconds(took));
    return std::chrono::duration_cast<std::chrono::milliseconds>(took);
}

std::optional<CallWatch::Overdue> CallWatch::overdue() const
{
    const std::lock_guard lock(m_mutex);
    const auto waited = Steady::now() - m_enteredAt;
    if (!m_call || waited < m_bound)
        return std::nullopt;
    return Overdue{*m_call, wholeSeconds(waited)};
}

void CallWatch::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        const bool pending = m_call && m_toldSerial != m_serial;
        if (!pending) {
            // At rest: asleep until a call comes.
            m_watcherIdle = true;
            m_wake.wait(lock);
            m_watcherIdle = false;
            continue;
        }
        const Steady::time_point due = m_enteredAt + m_bound;
        if (Steady::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        m_toldSerial = m_serial;
        const Call call = *m_call;
        const qint64 seconds = wholeSeconds(Steady::now() - m_enteredAt);
        lock.unlock();
        if (m_told.overdue)
            m_told.overdue(call, seconds);
        lock.lock();
    }
}
