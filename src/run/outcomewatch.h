#pragma once

#include "channelstatus.h"
#include "switchingoutcome.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Works out each switching's outcome on the switching thread from what the channels tell after
// each change and from each answer of the device library to "may a device be on?". An off is
// confirmed at the first answer after it that says no, and unconfirmed when the library refused
// it, cannot tell, or still says yes once the window is over. The library answers for all
// devices at once, so an off waits as long as any device may be on.
class OutcomeWatch
{
public:
    static constexpr int kChannels = 2;
    using Told = std::function<void(const SwitchingOutcome &outcome)>;

    OutcomeWatch(Told told, bool libraryTells);

    // After each change of a channel; monotonicMs for the window.
    void changed(int channel, const ChannelStatus &status, qint64 nowMs, qint64 monotonicMs);
    // After each answer of the library.
    void answered(bool mayBeOn, qint64 monotonicMs);
    // Switchings passed over while nothing ran; device: the one selected, if any.
    void missed(int channel, qint64 count, qint64 firstSecond, const QString &device);
    // The channel's next switch-on makes up one missed before the start.
    void nextOnIsMadeUp(int channel) { m_madeUp.at(channel) = true; }
    void setConfirmWindow(std::chrono::milliseconds window) { m_window = window; }
    void setLibraryTells(bool tells) { m_libraryTells = tells; }

private:
    struct Off
    {
        int channel;
        QString device;
        qint64 atMs;
        qint64 monotonicMs;
        qint64 answersBefore;
    };

    const Told m_told;
    bool m_libraryTells;
    std::chrono::milliseconds m_window{8000};
    std::array<ChannelStatus, kChannels> m_last;
    std::array<bool, kChannels> m_madeUp{};
    std::vector<Off> m_offs;
    qint64 m_answers = 0;
};
