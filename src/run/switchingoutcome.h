#pragma once

#include <QMetaType>
#include <QString>

// What became of one switching of a channel, as far as the run knows it: told once each, in the
// order they happened, for Home Assistant's events and what it shows of the last one.
struct SwitchingOutcome
{
    enum class Kind
    {
        SwitchedOn,
        OffConfirmed,   // the device library said no device may be on after the off was sent
        OffUnconfirmed, // the library refused the off, cannot tell, or did not confirm in time
        Missed,         // the minute came and nothing was switched on
        MadeUp,         // a switching missed before the start, made up at the start
    };
    enum class Reason
    {
        None,
        OnRefused,     // Missed: the library refused the switch-on
        NoDevice,      // Missed: the channel has no listed device selected
        NotRunning,    // Missed: the program did not run, or the computer slept
        OffRefused,    // OffUnconfirmed: the library refused the switch-off
        CannotConfirm, // OffUnconfirmed: the library tells nothing of what may be on
        NotConfirmed,  // OffUnconfirmed: a device may still be on when the window was over
    };

    Kind kind = Kind::SwitchedOn;
    Reason reason = Reason::None;
    int channel = 0;
    qint64 atMs = 0;  // the switching's own moment, wall clock
    QString device;   // empty: none
    int seconds = 0;  // SwitchedOn and MadeUp: the count
    qint64 count = 1; // Missed: how many switchings, from atMs on

    friend bool operator==(const SwitchingOutcome &, const SwitchingOutcome &) = default;
};
Q_DECLARE_METATYPE(SwitchingOutcome)
