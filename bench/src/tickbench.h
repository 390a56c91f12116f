#pragma once

#include "channel.h"
#include "clock.h"
#include "devicelibrary.h"
#include "settingsstore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>

class Form1;
class QLineEdit;

// The tickers in this process: both channels of a real window on the system clock, switching
// devices of the timing library once a minute, and beside them a free-running 1000 ms QTimer
// that drives a channel of its own, as a naive program would.
class TickBench : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TickBench)

public:
    static constexpr int kChannel1 = 0;
    static constexpr int kChannel2 = 1;
    static constexpr int kFreeRunning = 2;
    static constexpr int kTickerCount = 3;

    struct DeviceCall
    {
        bool on = false;
        qint32 id = 0;
        qint64 ns = 0;
    };

    // The settings file gives the channels their devices and on-times; see writeSettings().
    TickBench(const QString &timingLibrary, const QString &settingsFile, QObject *parent = nullptr);
    ~TickBench() override;

    // Writes the settings that the window restores: devices, on-times and a minute not due.
    static void writeSettings(const QString &settingsFile);
    static qint32 deviceId(int ticker);
    static int onTimeSeconds(int ticker);

    // Opens the window and starts all tickers. Throws DeviceError.
    void start();

    const QList<qint64> &ticks(int ticker) const { return m_ticks.at(ticker); }
    // The starts of the minutes that every channel was set to switch on at.
    const QList<qint64> &dueSwitchOns() const { return m_dueSwitchOns; }
    // Every switching call that reached the timing library, in order.
    QList<DeviceCall> deviceCalls() const;

private:
    void onTick(int ticker);
    void setUpNextMinute(qint64 now);

    QString m_timingLibrary;
    SystemClock m_clock;
    DeviceLibrary m_devices;
    SettingsStore m_settings;
    std::unique_ptr<Form1> m_window;
    std::array<QLineEdit *, 2> m_minuteFields{};
    Channel m_freeRunningChannel;
    QTimer m_freeRunningTimer;
    std::array<QList<qint64>, kTickerCount> m_ticks;
    QList<qint64> m_dueSwitchOns;
};
