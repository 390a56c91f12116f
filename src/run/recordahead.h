#pragma once

#include "channelsetting.h"
#include "onrecord.h"

#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class Clock;
class Schedule;

// What the record of what is on is to name: each device a channel has on, the device a channel
// is to switch on within the lead, so that a run killed in between leaves the entry that the
// next start needs, and each device switched off while the library says that a device may still
// be on, since its off may not have arrived. The record is written on its writer's thread, and
// only when what it is to name changes.
class RecordAhead
{
    Q_DISABLE_COPY_MOVE(RecordAhead)

public:
    static constexpr int kChannels = 2;
    // The lead that a switching on is recorded with, before it comes: the write happens on the
    // writer's thread, and must be on the disk before the device goes on.
    static constexpr qint64 kLeadMs = 30'000;
    // How long a run-now waits for its entry to reach the disk, at most.
    static constexpr std::chrono::milliseconds kRunNowWait{1000};

    // inFile: what the file holds now; the first update replaces it once its devices are dealt
    // with. mayBeOn: the device library's word on whether a device may have been left on.
    // Failures to write are told in the log.
    RecordAhead(const Clock &clock, const QString &path, OnEntries inFile,
                std::function<bool()> mayBeOn);

    // What the channel is set to do from its next switching on.
    void setSetting(int channel, const ChannelSetting &setting);
    // Asks for the record to name what the schedule has on, and is about to switch on, now.
    void update(const Schedule &schedule);
    // Devices whose off was just sent: named until the library says that nothing may be on.
    void offSent(const OnEntries &entries);
    // The channel's run-now is about to switch on: names the device it is set to, and waits for
    // that to be on the disk, up to kRunNowWait and never past a switching on of the other
    // channel. False when it did not get there in time.
    bool aheadOfRunNow(int channel, const Schedule &schedule);
    // After the run-now's switching on.
    void ranNow(const Schedule &schedule);
    // The run is ending and switches everything off: from now on the record names only the
    // devices whose off may not have arrived.
    void end() { m_finished = true; }
    // Waits up to timeout for the library to say that nothing may be on.
    void settle(const Schedule &schedule, std::chrono::milliseconds timeout);
    // Waits up to timeout for what was asked for to be on the disk.
    bool flush(std::chrono::milliseconds timeout) { return m_writer.flush(timeout); }
    // Whether a channel, idle with a device, is to switch on at that second, as of the last
    // update.
    bool switchesOnAt(qint64 epochSecond) const;

private:
    const Clock &m_clock;
    const std::function<bool()> m_mayBeOn;
    OnRecordWriter m_writer;
    OnEntries m_recorded;
    // What the channels had on at the last update.
    OnEntries m_on;
    // One per device.
    OnEntries m_offSent;
    std::array<ChannelSetting, kChannels> m_settings;
    // The second of each channel's next switching on; none: never.
    std::array<std::optional<qint64>, kChannels> m_next;
    // The same, for the channels that will switch on then, as far as the last update saw.
    std::array<std::optional<qint64>, kChannels> m_comingOn;
    std::optional<int> m_runningNow;
    bool m_finished = false;
};
