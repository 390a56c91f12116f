#pragma once

#include "tickstamps.h"
#include "timingrecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>

class BareChannel;
class InProcessWindow;

// What the tickers in this process did: when each ticked, and what they switched.
struct TickRecord
{
    std::array<QList<qint64>, TickStamps::kTickers> ticks;
    // The starts of the minutes that every channel was set to switch on at.
    QList<qint64> dueSwitchOns;
    // Every switching call that reached the timing library, in order.
    QList<TimingCall> calls;
};

// The tickers in this process: both channels of a real window on the system clock, switching
// devices of the timing library once a minute, and beside them a free-running 1000 ms QTimer
// that drives a channel of its own, as a naive program would. The window's channels tick on the
// program's switching thread, and each of their ticks is stamped there.
class TickBench : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TickBench)

public:
    static constexpr int kChannel1 = 0;
    static constexpr int kChannel2 = 1;
    static constexpr int kFreeRunning = 2;

    // The settings file gives the channels their devices and on-times; see writeSettings().
    TickBench(const QString &timingLibrary, const QString &settingsFile, QObject *parent = nullptr);
    ~TickBench() override;

    // Writes the settings that the window restores: devices, on-times and a minute not due.
    static void writeSettings(const QString &settingsFile);
    static qint32 deviceId(int ticker);
    static int onTimeSeconds(int ticker);

    // Opens the window and starts all tickers. Throws std::runtime_error.
    void start();

    TickRecord record() const;

private:
    // On the thread that ticks the ticker.
    void onTick(int ticker);
    // On this object's thread.
    void setUpNextMinute(qint64 now);

    QString m_timingLibrary;
    QString m_settingsFile;
    std::unique_ptr<InProcessWindow> m_window;
    std::unique_ptr<BareChannel> m_freeRunningChannel;
    QTimer m_freeRunningTimer;
    TickStamps m_stamps;
    // Only the minutes set up; the ticks are in m_stamps.
    TickRecord m_record;
};
