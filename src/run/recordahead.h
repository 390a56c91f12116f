#pragma once

#include "channelsetting.h"
#include "onrecord.h"

#include <QString>

#include <array>
#include <chrono>
#include <optional>

class Clock;
class Schedule;

// What the record of what is on is to name: each device a channel has on, and the device a
// channel is to switch on within the lead, so that a run killed in between leaves the entry
// that the next start needs. The record is written on its writer's thread, and only when what
// it is to name changes.
class RecordAhead
{
    Q_DISABLE_COPY_MOVE(RecordAhead)

public:
    static constexpr int kChannels = 2;
    // The lead that a switching on is recorded with, before it comes: the write happens on the
    // writer's thread, and must be on the disk before the device goes on.
    static constexpr qint64 kLeadMs = 30'000;

    // inFile: what the file holds now; the first update replaces it once its devices are dealt
    // with. Failures to write are told in the log.
    RecordAhead(const Clock &clock, const QString &path, OnEntries inFile);

    // What the channel is set to do from its next switching on.
    void setSetting(int channel, const ChannelSetting &setting);
    // Asks for the record to name what the schedule has on, and is about to switch on, now.
    void update(const Schedule &schedule);
    // The run is ending and switches everything off: from now on the record names nothing.
    void end() { m_finished = true; }
    // Waits up to timeout for what was asked for to be on the disk.
    bool flush(std::chrono::milliseconds timeout) { return m_writer.flush(timeout); }

private:
    const Clock &m_clock;
    OnRecordWriter m_writer;
    OnEntries m_recorded;
    std::array<ChannelSetting, kChannels> m_settings;
    // The second of each channel's next switching on; none: never.
    std::array<std::optional<qint64>, kChannels> m_next;
    bool m_finished = false;
};
