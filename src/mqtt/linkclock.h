/*
 * The clock that the MQTT link's network thread times its waits on: the steady clock in the
 * library, a clock moved by hand in tests, so that a back-off of minutes takes no time there.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace mqtt {

class LinkClock
{
public:
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~LinkClock() = default;
    // Safe to call from any thread.
    virtual time_point now() const = 0;
    // Waits on changed, with lock held, until deadline on this clock or a notification. May
    // return sooner, so the caller checks what it waits for again.
    virtual void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &changed,
                           time_point deadline) = 0;
};

std::shared_ptr<LinkClock> steadyLinkClock();

} // namespace mqtt
