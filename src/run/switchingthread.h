#pragma once

#include "callwatch.h"
#include "channelsetting.h"
#include "channelstatus.h"
#include "switchinglibrary.h"
#include "switchingoutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class Clock;
class QThread;
class SwitchingSide;

// The part of the run that switches: the device library, both channels and their tickers, and
// the record of what is on, on a thread of their own, so that nothing the window or the log does
// holds a switching up. Every call into the device library comes from that one thread, from the
// load to the unload. The run's thread hands it values and learns of each switching after it
// happened. A library call that does not return holds that thread: what waits for it here waits
// no longer than the call watch's bound, and a thread left so is never waited for again.
class SwitchingThread : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwitchingThread)

public:
    using LoadDevices = SwitchingLibrary::Load;

    using Listing = LibraryListing;

    SwitchingThread(const Clock &clock, LoadDevices loadDevices, QString recordPath,
                    QObject *parent = nullptr);
    // Unloads the device library on its thread and ends the thread. Where a library call never
    // returned, the library cannot be unloaded, nor its own end at exit be trusted to come: the
    // process ends here, once the log is out, as at a kill.
    ~SwitchingThread() override;

    // These wait for the switching thread.
    // Loads the library, lists its devices, and takes over what a killed run left on.
    Listing load();
    // Lists the devices again; the failure when a library call holds the thread.
    Listing list();
    // Stops the ticks, switches off what is on and clears the record; waits no longer than a
    // library call takes within its bound. The call that held it, if one did: then what it
    // would have switched off may still be on.
    std::optional<CallWatch::Overdue> finish();

    // These return at once; they take effect in the order they are given.
    void apply(int channel, const ChannelSetting &setting);
    void startTicks();
    void runNow(int channel, const QString &why, std::optional<int> seconds = std::nullopt);
    void endNow(int channel, const QString &why);
    void setConfirmWindow(std::chrono::milliseconds window);

    // Whether ticked() is wanted on the run's thread: it wakes that thread every second.
    void setBeatWanted(bool wanted);

signals:
    // On the run's thread, after the change on the switching thread.
    void statusChanged(int channel, const ChannelStatus &status);
    // After each tick step of channel 1, while wanted (see setBeatWanted).
    void ticked();
    // What the library found for the user to see since it was last asked, asked every other
    // tick.
    void problemsFound(const QStringList &problems);
    // The device library's own word on whether a device may have been left on changed.
    void libraryMayBeOnChanged(bool mayBeOn);
    // A library call ran past its bound (the line told), or returned at last.
    void libraryCallOverdue(const QString &line);
    void libraryCallAnswered();
    // On the run's thread: each switching's outcome, once the switching thread knows it.
    void switchingOutcome(const SwitchingOutcome &outcome);

private:
    friend class RunTestAccess; // tests tick by hand

    void call(const std::function<void()> &work);
    // False when given up on: a library call holds the thread past its bound.
    bool callWithin(std::function<void()> work);
    void post(std::function<void()> work);

    std::unique_ptr<CallWatch> m_watch;
    std::optional<CallWatch::Overdue> m_heldBy; // the call that a wait gave up on
    std::unique_ptr<QThread> m_thread;
    SwitchingSide *m_side = nullptr; // lives on the switching thread; deleted there
    std::atomic<bool> m_beatWanted{false};
};
