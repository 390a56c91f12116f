/*
 * Turns the time of the last packet into the next moment the loop must run, and folds that, the
 * user's due time and a longest wait into one millisecond count.
 */
#include "loopwait.h"

#include <algorithm>
#include <climits>

namespace mqtt {

KeepAliveDue::KeepAliveDue(std::chrono::seconds keepAlive) : m_keepAlive(keepAlive) {}

void KeepAliveDue::traffic(Steady::time_point now)
{
    if (m_keepAlive > std::chrono::seconds(0))
        m_next = now + m_keepAlive;
}

void KeepAliveDue::looked(Steady::time_point now)
{
    // With a keep-alive of 60 s and a packet at 0, looks before 60 change nothing; one at 60 sets
    // 61.
    if (m_next && now >= *m_next)
        m_next = now + std::min<std::chrono::seconds>(kProbe, m_keepAlive);
}

int loopWaitMs(std::optional<std::chrono::steady_clock::duration> untilKeepAlive,
               std::optional<std::chrono::steady_clock::duration> untilDue,
               std::optional<std::chrono::milliseconds> longest)
{
    std::optional<std::chrono::milliseconds> wait;
    const auto take = [&wait](std::chrono::milliseconds part) {
        // Unclamped, a moment 1 ms past would give -1, which means no limit.
        part = std::max(part, std::chrono::milliseconds(0));
        wait = wait ? std::min(*wait, part) : part;
    };
    for (const auto &until : {untilKeepAlive, untilDue}) {
        if (until)
            take(std::chrono::ceil<std::chrono::milliseconds>(*until));
    }
    if (longest)
        take(*longest);
    if (!wait)
        return -1;
    return int(std::min<std::chrono::milliseconds::rep>(wait->count(), INT_MAX));
}

} // namespace mqtt
