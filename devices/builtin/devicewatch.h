/*
 * Whether one device did what it was told, from its own reports of its state. After each command
 * the device is expected to report that state within its confirm_within. An off it does not
 * confirm is told once and sent again after 5, 10, 20 ... up to 300 s, until the device reports
 * off or a newer command is given, and at once when the device comes back online; an on it does
 * not confirm is told once and sent again once. A change nobody asked for (a button on the
 * device) is told, and left as it is; those that follow it within a minute are told as one count
 * when the minute is over, so that a device that chatters cannot flood the log.
 *
 * A device that comes back is told apart from a button by the first report of its state after
 * it was away: after its own word that it is online again (it was offline), or after the broker
 * connection was lost and made again. A state other than the latest command then is a restart
 * (many firmwares restore their last state at power-on): the latest command is sent again, and
 * told. A change while the device stays online and the connection stands is a button.
 *
 * The device's presence is told per device only while the broker connection is steady. An
 * offline is told once it has stood for the settle time: a broker that shuts down sends every
 * client's will just before our own connection drops, and a change that has not stood that long
 * when the connection drops is not told. After a reconnection the presences are gathered again
 * for the regather time, and then told only where they differ from what was last told, so that
 * a broker restart is the link's own lines, not two per device.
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
    using time_point = mqtt::LinkClock::time_point;

    struct Timings
    {
        std::chrono::milliseconds confirmWithin;
        std::chrono::milliseconds firstResend;
        std::chrono::milliseconds longestResend;
        // After a change nobody asked for, the next ones are counted for this long.
        std::chrono::milliseconds unaskedSummary{std::chrono::minutes(1)};
        std::chrono::milliseconds presenceSettle{0};
        std::chrono::milliseconds presenceRegather{0};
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
    Outcome availability(bool online, time_point now);
    // The broker connection was lost: a presence not yet told is put down to the broker.
    void connectionLost();
    // A connection again, after one that was lost.
    void reconnected(time_point now);
    // What is due at now: the line for a command not confirmed in time, a command sent again,
    // a presence that has settled, the count of changes nobody asked for.
    Outcome due(time_point now);
    std::optional<time_point> nextDue() const;

    // A device the devices file no longer lists as it is: its latest command is still seen
    // through, but what it does by itself is no longer told.
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // The latest command is an off that the device has not confirmed.
    bool offUnconfirmed() const { return m_latest == false && !m_confirmed; }

private:
    static std::string stateWord(bool on);
    bool mayResend() const { return m_latest == false || m_onResendsLeft > 0; }
    void presenceChanged(time_point now, Outcome &outcome);
    void tellPresence(Outcome &outcome);
    void tellUnaskedCount(time_point now, Outcome &outcome);

    const std::string m_name;
    const Timings m_timings;
    bool m_quiet = false;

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
    // Its next state report is the first since it came back or the connection was made again;
    // true at the start, before any connection.
    bool m_comingBack = true;

    std::optional<bool> m_toldOnline;              // what the lines last said of it
    std::optional<time_point> m_presenceSettlesAt; // when m_online is told if it still differs
    bool m_regathering = false;

    std::optional<time_point> m_unaskedUntil; // the changes up to then are counted
    int m_unaskedCounted = 0;
};

} // namespace builtin
