/*
 * What Home Assistant may ask of Brisolva, read from one message on the command topics or on
 * its birth topic. Only the payloads Home Assistant's documentation gives for the entity are
 * taken: anything else is refused with the line that tells why.
 */
#pragma once

#include "entities.h"
#include "link.h"

#include <QString>

#include <optional>

namespace homeassistant {

// Far above any payload Home Assistant sends for these entities ("PRESS", "59"); a longer one
// is refused before it is read.
inline constexpr std::size_t kLongestPayload = 64;
// The longest count a run now may ask for.
inline constexpr int kLongestRunNow = 3600;
// The longest pause the dashboard's number may ask for, in hours: a week.
inline constexpr int kLongestPauseHours = 168;

struct Command
{
    enum class Kind
    {
        Minute,     // value: 0 to 59
        Duration,   // value: within the channel's range
        SwitchOn,   // the switch turned on: a count starts now
        SwitchOff,  // the switch turned off: a running count ends now
        RunNow,     // the button, or the number: value seconds, 0 for the channel's own
        Birth,      // Home Assistant has started: everything is to be sent again
        OnSchedule, // value 1: the schedule is followed; 0: paused until resumed
        PauseHours, // value: paused until that many hours from now, 1 to kLongestPauseHours
        Hours,      // text: the Hours key as the file has it, checked by the run
        Days,       // text: the same for Days
        Every,      // text: the same for Every
    };
    Kind kind;
    int channel = 0;
    int value = 0;
    QString text{};

    friend bool operator==(const Command &, const Command &) = default;
};

struct Reading
{
    std::optional<Command> command;
    QString refusal; // the line to log; empty with no command: nothing to tell
};

Reading readMessage(const Topics &topics, const Received &message);

} // namespace homeassistant
