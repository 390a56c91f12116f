#pragma once

#include "linkclock.h"

#include <chrono>
#include <mutex>
#include <new>
#include <vector>

// A clock for the MQTT link that moves only when the test says so. It records each wait the
// network thread begins, as the time it asked to wait, so that a test can check the back-off
// and then let exactly that much time pass.
class FakeLinkClock final : public mqtt::LinkClock
{
public:
    time_point now() const override
    {
        std::lock_guard lock(m_mutex);
        if (m_failures > 0) {
            --m_failures;
            throw std::bad_alloc();
        }
        return m_now;
    }

    // The next times reads of the clock fail as an allocation does when memory runs out.
    void failNext(int times)
    {
        std::lock_guard lock(m_mutex);
        m_failures = times;
    }

    int failuresLeft() const
    {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }

    void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &changed,
                   time_point deadline) override
    {
        {
            std::lock_guard own(m_mutex);
            if (deadline != m_lastDeadline) {
                m_lastDeadline = deadline;
                m_waits.push_back(
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_now));
            }
        }
        // Short real waits, so that a move of the clock is seen soon without a notification.
        changed.wait_for(lock, std::chrono::milliseconds(2));
    }

    void advance(std::chrono::milliseconds by)
    {
        std::lock_guard lock(m_mutex);
        m_now += by;
    }

    std::vector<std::chrono::milliseconds> waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    mutable std::mutex m_mutex;
    time_point m_now{std::chrono::hours(1000)};
    time_point m_lastDeadline;
    std::vector<std::chrono::milliseconds> m_waits;
    mutable int m_failures = 0;
};
