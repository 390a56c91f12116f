/*
 * Times one call at a time: enter() stamps it and sets the alarm, leave() clears both, and watch()
 * sleeps on the alarm in between. The call, its start and its serial number are shared under
 * m_mutex, which is released before either callback runs. Each enter() must be paired with one
 * leave().
 */
#include "callwatch.h"

#include "channeltexts.h"
#include "printablename.h"
#include "runtexts.h"

namespace {
// Rounds down: 3999 ms gives 3.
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

// m_thread is declared last, so everything watch() uses is constructed before the thread starts.
CallWatch::CallWatch(Told told, std::chrono::milliseconds bound)
    : m_told(std::move(told)), m_bound(bound), m_thread([this] { watch(); })
{
}

CallWatch::~CallWatch()
{
    {
        // Under the lock, so that no enter() or leave() can replace this ring with its own
        // setting: both leave the alarm alone once m_ending is set.
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        m_alarm.ringNow();
    }
    m_thread.join();
}

void CallWatch::enter(Call call)
{
    const std::lock_guard lock(m_mutex);
    m_call = std::move(call);
    m_enteredAt = Steady::now();
    // The first call gets 1 while m_toldSerial is still 0, so it does not count as told.
    ++m_serial;
    if (!m_ending)
        m_alarm.set(m_bound);
}

std::chrono::milliseconds CallWatch::leave()
{
    std::unique_lock lock(m_mutex);
    const auto took = Steady::now() - m_enteredAt;
    const Call call = std::move(*m_call);
    m_call.reset();
    if (!m_ending)
        m_alarm.clear();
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
        if (m_call && m_toldSerial != m_serial) {
            const auto waited = Steady::now() - m_enteredAt;
            if (waited >= m_bound) {
                // Marked before the lock is released, so this call is told once; leave() reads the
                // same mark to decide whether to report the answer.
                m_toldSerial = m_serial;
                // A copy, because leave() may empty m_call while the lock is released.
                const Call call = *m_call;
                lock.unlock();
                if (m_told.overdue)
                    m_told.overdue(call, wholeSeconds(waited));
                lock.lock();
                // The call may have returned, or another begun, during the callback, so everything
                // is checked again before sleeping.
                continue;
            }
            // Woken before the bound (an alarm that went off for a call that has just returned,
            // or a platform's coarser timer): the rest of this call's wait.
            m_alarm.set(std::chrono::ceil<std::chrono::milliseconds>(m_bound - waited));
        }
        lock.unlock();
        m_alarm.wait();
        lock.lock();
    }
}
