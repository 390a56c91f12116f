#pragma once

#include "channel.h"
#include "deviceentry.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class DeviceSource;
class QThread;
class SecondTicker;

// A channel as the run's thread sees it: a copy made on the switching thread after each change.
struct ChannelStatus
{
    ChannelState state = ChannelState::Idle;
    int count = 0;
    // The device the channel switched on and has not switched off.
    std::optional<DeviceEntry> deviceOn;
    std::optional<qint64> offDueSecond;
    // The device library refused the channel's last switch-off.
    bool offRefused = false;

    // "AV" while idle, otherwise the remaining count.
    QString statusText() const { return statusLabelText(state, count); }
};
Q_DECLARE_METATYPE(ChannelStatus)

// What a channel is set to, handed to the switching thread as a value.
struct ChannelSetting
{
    std::optional<DeviceEntry> device;
    QString minutes;
    int seconds = 0;
};

// The part of the run that switches: the device library, both channels and their tickers, and
// the record of what is on, on a thread of their own, so that nothing the window or the log does
// holds a switching up. Every call into the device library comes from that one thread, from the
// load to the unload. The run's thread hands it values and learns of each switching after it
// happened. Tests may keep it all on the caller's thread, where every call takes effect at once.
class SwitchingThread : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwitchingThread)

public:
    using LoadDevices = std::function<std::unique_ptr<DeviceSource>()>;
    enum class Mode
    {
        OwnThread,
        CallersThread,
    };

    struct Listing
    {
        QList<DeviceEntry> devices;
        // Why the library could not be loaded or its devices not listed: the start-up error.
        std::optional<QString> failure;
        // What the library has found for the user to see so far.
        QStringList problems;
    };

    SwitchingThread(const Clock &clock, LoadDevices loadDevices, QString recordPath, Mode mode,
                    QObject *parent = nullptr);
    // Unloads the device library on its thread and ends the thread.
    ~SwitchingThread() override;

    // These wait for the switching thread.
    // Loads the library, lists its devices, and takes over what a killed run left on.
    Listing load();
    // Lists the devices again.
    Listing list();
    // Stops the ticks, switches off what is on and clears the record.
    void finish();

    // These return at once; they take effect in the order they are given.
    void apply(int channel, const ChannelSetting &setting);
    void startTicks();
    void runNow(int channel);
    void endNow(int channel, const QString &why);

    // The ticker of a channel, for tests on the caller's thread, which tick by hand.
    SecondTicker &ticker(int channel);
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

private:
    class Side;

    void call(const std::function<void()> &work);
    void post(std::function<void()> work);

    const Mode m_mode;
    std::unique_ptr<QThread> m_thread;
    Side *m_side = nullptr; // lives on the switching thread; deleted there
    std::atomic<bool> m_beatWanted{false};
};
