#pragma once

#include "channelchanges.h"
#include "channelstatus.h"
#include "channelvalues.h"
#include "deviceentry.h"
#include "maybeonnotice.h"
#include "onrecord.h"
#include "planlog.h"
#include "runchannels.h"
#include "runlock.h"
#include "settingsstore.h"
#include "startfailure.h"
#include "switchingthread.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class DeviceSource;

// The program's run, as the window and the headless program both drive it: the start (the
// instance lock, the device library, the restore of both channels), the front ends' changes, a
// reload of the settings and the devices, and the stop. It tells in the log what each channel
// is set to do at start, after each change and after a reload. The front ends show what it does
// and feed it the user's changes; they hold no state of the channels themselves.
class ProgramRun : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgramRun)

public:
    // Loads the device library; throws DeviceError.
    using LoadDevices = std::function<std::unique_ptr<DeviceSource>()>;
    // The settings store to read, and in the window to save to. Opened anew at each reload, since
    // an open store answers from what it read before.
    using OpenSettings = std::function<std::unique_ptr<SettingsStore>()>;
    using StartFailure = ::StartFailure;

    static constexpr int kChannels = RunChannels::kChannels;

    // recordPath: where the record of what is on is kept (see OnRecordWriter); empty: the
    // settings file's own (see onRecordPath). The switching runs on a thread of its own (see
    // SwitchingThread).
    ProgramRun(const Clock &clock, LoadDevices loadDevices, OpenSettings openSettings,
               QString recordPath = {}, QObject *parent = nullptr);
    ~ProgramRun() override;

    // Takes the instance lock, loads and lists the devices, takes over what an earlier run that
    // was killed may have left on, restores both channels and starts the ticks. On failure
    // nothing runs and the front end ends with the status given.
    std::optional<StartFailure> start();
    // Reads the devices and the stored values again; they apply from the next switching on, a
    // running count goes on.
    void reload();
    // Stops the ticks and switches off what is on, then, when asked, saves the six values: a
    // slow save must not keep a device on. Once only; a later call does nothing.
    std::optional<SaveFailure> finish(bool save);

    bool isRunning() const { return m_started && !m_finished; }
    const QList<DeviceEntry> &devices() const { return m_channels.devices(); }
    // What the device library found for the user to see by the time the run started, and the
    // plan's warnings for the window (see PlanLog).
    const QStringList &startProblems() const { return m_startProblems; }
    const ChannelValues &values(int channel) const { return m_channels.values(channel); }

    // The user's changes, applied from the next switching on (see ChannelChanges).
    void selectDevice(int channel, qsizetype entry)
    {
        m_changes.selectDevice(channel, entry);
        emit edited(channel);
    }
    void setMinuteText(int channel, const QString &text)
    {
        m_changes.setMinuteText(channel, text);
        emit edited(channel);
    }
    void setDuration(int channel, int seconds)
    {
        m_changes.setDuration(channel, seconds);
        emit edited(channel);
    }

    // Once started.
    // Changes from outside the window, such as a home dashboard (see ChannelChanges); false when
    // refused.
    bool changeMinutes(int channel, const QString &text, const QString &origin);
    bool changeDuration(int channel, int seconds, const QString &origin);
    // A schedule key by its name in the settings ("Paused", "Hours", "Days", "Every",
    // "CatchUp"), its text as the file has it; empty for absent. Saved at once; false when
    // refused, with a line in the log. The keys in force: scheduleKeys(); as texts,
    // scheduleKeyText() of them.
    bool changeScheduleKey(int channel, QLatin1String key, const QString &text,
                           const QString &origin);
    const ScheduleKeys &scheduleKeys(int channel) const { return m_channels.values(channel).keys; }
    // Starts a count now, as at second 00 of the channel's minute, of seconds when given, else
    // of the channel's own; ends a running one now.
    void runNow(int channel, const QString &origin, std::optional<int> seconds = std::nullopt);
    void endNow(int channel, const QString &origin);

    // How long an off may go unconfirmed by the device library before its outcome says so.
    void setConfirmWindow(std::chrono::milliseconds window);

    // The next switching on of a channel, after the count under way; none when its minute text
    // never matches.
    std::optional<QDateTime> nextSwitching(int channel) const;
    // When a running count switches off; none while idle.
    std::optional<QDateTime> countEnds(int channel) const;

    // A device may have been left on: the library refused a switch-off, says so itself, or has
    // not returned from a call past its bound.
    bool deviceMayBeOn() const;
    // A channel as the switching thread last told it.
    const ChannelStatus &status(int index) const { return m_status.at(index); }
    // The clock the run switches by, for what is shown of it elsewhere.
    const Clock &clock() const { return m_clock; }
    // How long a change waits before its line is told, so that typing "05" tells one line.
    void setChangeLineDelay(int milliseconds) { m_planLog.setDelay(milliseconds); }

signals:
    // A channel's state or count changed.
    void channelChanged(int channel);
    // A channel's values changed other than through the calls above (a reload).
    void valuesChanged(int channel);
    // The window changed a channel's values (selectDevice, setMinuteText, setDuration).
    void edited(int channel);
    // What deviceMayBeOn() answers may have changed.
    void mayBeOnChanged();
    // After each tick step of channel 1: the run is alive and ticking.
    void ticked();
    // Problems the device library found later in the run (see DeviceSource::takeProblems), and a
    // library call past its bound, and a line when a device may have been left on (see
    // deviceMayBeOn) and when that is over, and a plan's warning for the window (see PlanLog).
    void problemsFound(const QStringList &problems);
    // After a reload, once the run has taken what it read again.
    void reloaded();
    // What became of a switching, once the switching thread knows it (see OutcomeWatch).
    void switchingOutcome(const SwitchingOutcome &outcome);

protected:
    // ticked() wakes this thread every second only once something listens to it.
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    friend class RunTestAccess; // tests tick by hand

    void startSwitching();
    // Where the stop gave up on a library call: what may be on.
    void tellLeftHeld(const CallWatch::Overdue &held) const;
    void tellMayBeOn();

    const Clock &m_clock;
    const LoadDevices m_loadDevices;
    const OpenSettings m_openSettings;
    std::unique_ptr<SettingsStore> m_settings;
    RunLock m_lock;
    QString m_recordPath;
    std::unique_ptr<SwitchingThread> m_switching;
    RunChannels m_channels;
    PlanLog m_planLog;
    ChannelChanges m_changes;
    QStringList m_startProblems;
    bool m_libraryMayBeOn = false;
    bool m_callOverdue = false;
    MayBeOnNotice m_mayBeOnNotice;
    bool m_beatWanted = false;
    int m_tickListeners = 0; // connected to ticked()
    std::optional<std::chrono::milliseconds> m_confirmWindow;
    std::array<ChannelStatus, kChannels> m_status;
    bool m_started = false;
    bool m_finished = false;
};
