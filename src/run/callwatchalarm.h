#pragma once

#include <chrono>
#include <cstdint>

// The call watch's alarm: set and cleared by the switching thread around each library call
// without waking the watch's thread, which sleeps in wait() until the alarm goes off. One file
// per platform behind it.
class CallWatchAlarm
{
public:
    // Throws std::system_error when the platform has no alarm to give.
    CallWatchAlarm();
    ~CallWatchAlarm();
    CallWatchAlarm(const CallWatchAlarm &) = delete;
    CallWatchAlarm &operator=(const CallWatchAlarm &) = delete;

    // From any thread; never blocks. Each replaces the setting before it.
    void set(std::chrono::milliseconds after);
    void clear();
    void ringNow();

    // Until the alarm goes off; may also return early, so the caller checks again.
    void wait();

private:
    std::uintptr_t m_handle = 0;
};
