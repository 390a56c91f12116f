/*
 * Times the link's waits on std::chrono::steady_clock, which a change of the system time does not
 * move.
 */
#include "linkclock.h"

namespace mqtt {
namespace {

class SteadyLinkClock final : public LinkClock
{
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }

    void waitUntil(std::unique_lock<std::mutex> &lock, std::condition_variable &changed,
                   time_point deadline) override
    {
        // Releases the lock while waiting and holds it again on return.
        changed.wait_until(lock, deadline);
    }
};

} // namespace

std::shared_ptr<LinkClock> steadyLinkClock()
{
    return std::make_shared<SteadyLinkClock>();
}

} // namespace mqtt
