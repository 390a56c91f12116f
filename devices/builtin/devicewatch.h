/*
 * Whether one device did what it was told, from its own reports of its state. After each command
 * the device is expected to report that state within its confirm_within. An off it does not
 * confirm is told once and sent again after 5, 10, 20 ... up to 300 s, until the device reports
 * off or a newer command is given, and at once when the device comes back online; an on it does
 * not confirm is told once and sent again once. A change nobody asked for (a button on the
 * device) is told, and left as it is.
 *
 * Pure: the caller hands in the time, sends what it is told to send and prints the lines.
 */
#pragma once

#include "linkclock.h"
#include "logline.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace builtin {

class DeviceWatch
{
public:
    using time_point = LinkClock::time_point;

    struct Timings
    {
        std::chrono::milliseconds confirmWithin;
        std::chrono::milliseconds firstResend;
        std::chrono::milliseconds longestResend;
    };

    struct Line
    {
        LineKind kind;
        std::string text;
    };

    struct Outcome
    {
        bool send = false; // the latest command again
        std::vector<Line> lines;
    };

    DeviceWatch(std::string name, Timings timings);

    // A new command; it goes out as the link sends every command.
    void commanded(bool on, time_point now);
    // The latest command went to the broker.
    void sent(time_point now);
    Outcome reported(bool on, time_point now);
    Outcome availability(bool online);
    // What is due at now: the line for a command not confirmed in time, a command sent again.
    Outcome due(time_point now);
    std::optional<time_point> nextDue() const;

    // The latest command is an off that the device has not confirmed.
    bool offUnconfirmed() const { return m_latest == false && !m_confirmed; }

private:
    std::string stateWord(bool on) const { return on ? "på" : "av"; }
    bool mayResend() const { return m_latest == false || m_onResendsLeft > 0; }

    const std::string m_name;
    const Timings m_timings;

    std::optional<bool> m_latest; // the latest command
    time_point m_commandedAt;
    bool m_confirmed = false;
    std::optional<time_point> m_deadline; // for the first confirmation
    bool m_told = false;                  // that it did not come in time
    std::optional<time_point> m_resendAt;
    std::chrono::milliseconds m_resendInterval;
    int m_onResendsLeft = 0;

    std::optional<bool> m_known;  // the state the device last reported
    std::optional<bool> m_online; // what the device last said of its presence
};

} // namespace builtin
