/*
 * How long the network thread may wait for traffic on a connection before it must run
 * libmosquitto's loop again: for the keep-alive, for the user's next due work, or for neither.
 * At rest, with nothing due, the thread then wakes only to keep the connection alive.
 */
#pragma once

#include <chrono>
#include <optional>

namespace mqtt {

// When the keep-alive may fall due. libmosquitto sends its ping only from a loop call, once
// the keep-alive has passed since the last packet in or out, counted in whole seconds of the
// monotonic clock; the steady clock here is that clock.
class KeepAliveDue
{
public:
    using Steady = std::chrono::steady_clock;

    // keepAlive 0: none, the connection is never pinged.
    explicit KeepAliveDue(std::chrono::seconds keepAlive);

    // A packet went out or came in, at or just before now.
    void traffic(Steady::time_point now);
    // The loop ran at now. Past the time found, libmosquitto has just pinged, or it counts from
    // a packet that went by unseen here (a publish of the user's that nothing answers): the
    // connection is then looked at again every probe until the next packet shows up, so a ping
    // is never more than a probe late.
    void looked(Steady::time_point now);

    // When the loop should run next for the keep-alive; none without one.
    std::optional<Steady::time_point> next() const { return m_next; }

    static constexpr std::chrono::seconds kProbe{1};

private:
    const std::chrono::seconds m_keepAlive;
    std::optional<Steady::time_point> m_next;
};

// The wait in milliseconds for the network wait: the shortest of the times until the keep-alive,
// until the user's next due work, and the longest wait, each none when absent; -1 when all are.
// A time already past waits 0; a part of a millisecond waits a whole one, so that the wait never
// ends before what it waits for.
int loopWaitMs(std::optional<std::chrono::steady_clock::duration> untilKeepAlive,
               std::optional<std::chrono::steady_clock::duration> untilDue,
               std::optional<std::chrono::milliseconds> longest);

} // namespace mqtt
