#pragma once

#include "callwatchalarm.h"
#include "deviceentry.h"

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A light watchdog over the device library's calls: the switching thread stamps each call it
// enters and sets an alarm at its bound, which it clears when the call returns; a thread of the
// watch's own sleeps on that alarm, so it wakes only for a call that outlasts its bound, never
// for one that does not. The library's contract forbids blocking, but a library that blocks anyway
// holds both channels and the stop; a call past the bound is named, with its device, as soon as
// it is past it, not when (or whether) it returns.
class CallWatch
{
public:
    static constexpr std::chrono::milliseconds kBound{3000};

    struct Call
    {
        QString function; // "devTurnOff"
        std::optional<DeviceEntry> device;
        // "devTurnOff för Pump (id 3)"
        QString text() const;
    };
    // "Pump (id 3)", or "id 3" for a device not listed.
    static QString deviceText(const DeviceEntry &device);

    struct Told
    {
        // On the watch's thread, once for each call past the bound, with the seconds waited.
        std::function<void(const Call &call, qint64 seconds)> overdue;
        // On the switching thread, when a call told as overdue returned at last.
        std::function<void(const Call &call, qint64 seconds)> answered;
    };

    explicit CallWatch(Told told, std::chrono::milliseconds bound = kBound);
    // Ends the watch's thread.
    ~CallWatch();
    CallWatch(const CallWatch &) = delete;
    CallWatch &operator=(const CallWatch &) = delete;

    // On the switching thread, around each library call.
    void enter(Call call);
    // How long the call took.
    std::chrono::milliseconds leave();

    struct Overdue
    {
        Call call;
        qint64 seconds;
    };
    // The call under way, when it has run past the bound.
    std::optional<Overdue> overdue() const;
    std::chrono::milliseconds bound() const { return m_bound; }

private:
    using Steady = std::chrono::steady_clock;

    void watch();

    const Told m_told;
    const std::chrono::milliseconds m_bound;
    CallWatchAlarm m_alarm;
    // Also keeps the alarm's settings in the order of the calls they are for.
    mutable std::mutex m_mutex;
    std::optional<Call> m_call; // under way
    Steady::time_point m_enteredAt;
    quint64 m_serial = 0;
    quint64 m_toldSerial = 0;
    bool m_ending = false;
    std::thread m_thread;
};
