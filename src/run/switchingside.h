#pragma once

#include "channelsetting.h"
#include "channelstatus.h"
#include "outcomewatch.h"
#include "problemspoll.h"
#include "recordahead.h"
#include "runstamp.h"
#include "schedule.h"
#include "switchinglibrary.h"

#include <QObject>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class Clock;

// The switching thread's side of the run, made and deleted on that thread: it feeds the schedule
// the run's settings and requests, and tells what each channel does after each change. The
// library under it is loaded first and unloaded last; the record and the polls come with the
// schedule once the library is loaded.
class SwitchingSide : public QObject
{
    Q_DISABLE_COPY_MOVE(SwitchingSide)

public:
    // Called on the switching thread.
    struct Told
    {
        std::function<void(int channel, const ChannelStatus &status)> statusChanged;
        // After each tick step of channel 1.
        std::function<void()> ticked;
        ProblemsPoll::Told library;
        // Each switching's outcome, once known (see OutcomeWatch).
        OutcomeWatch::Told outcome;
    };

    SwitchingSide(const Clock &clock, SwitchingLibrary::Load load, CallWatch &watch,
                  QString recordPath, Told told);
    ~SwitchingSide() override;

    // Loads the library, lists its devices, and takes over what a killed run left on.
    LibraryListing load();
    LibraryListing list() { return m_library.list(); }
    // Once loaded.
    void apply(int channel, const ChannelSetting &setting);
    // First makes up what CatchUp asks of the time since the last run.
    void startTicks();
    // The record names the device, on the disk, before it goes on. Told only where it starts a
    // count: a channel counting already ignores it. seconds: the count, else the channel's own.
    void runNow(int channel, const QString &why, std::optional<int> seconds = std::nullopt);
    void endNow(int channel, const QString &why) { m_schedule->channel(channel).switchOffNow(why); }
    // Stops the ticks, switches off what is on and clears the record.
    void finish();
    // How long an off may go unconfirmed before its outcome says so.
    void setConfirmWindow(std::chrono::milliseconds window) { m_outcomes.setConfirmWindow(window); }

private:
    friend class RunTestAccess; // tests tick by hand

    void tellStatus(int channel);
    void updateRecord();
    void stamp();
    void makeUpAtStart(int channel);

    const Clock &m_clock;
    const QString m_recordPath;
    const Told m_told;
    SwitchingLibrary m_library;
    std::optional<Schedule> m_schedule;
    std::optional<RecordAhead> m_record;
    std::optional<ProblemsPoll> m_poll;
    OutcomeWatch m_outcomes;
    std::array<QString, Schedule::kChannels> m_selected; // the devices' names, for what is missed
    bool m_toldRecordLate = false;
    std::optional<RunStampWriter> m_stamp;
    std::optional<qint64> m_lastRanMs; // as the stamp of the last run had it
    OnEntries m_left;                  // what the last run left in the record
    std::array<bool, Schedule::kChannels> m_counting{};
};
