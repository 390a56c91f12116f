#pragma once

#include "programrun.h"

#include <QObject>

#include <chrono>
#include <optional>

// What a service manager is told of the run: systemd's notify protocol in the program, a
// recorder in tests.
class ServiceNotifier
{
public:
    virtual ~ServiceNotifier() = default;
    virtual void ready() = 0;
    // The interval the service manager's watchdog asks beats within; none when it has none.
    virtual std::optional<std::chrono::microseconds> watchdogInterval() const = 0;
    // The run is alive: sent from its tick, so that a hung loop stops the beats.
    virtual void watchdog() = 0;
    virtual void stopping() = 0;
};

// Both channels with no window: the run on its stored values, ready once both channels run, a
// reload and a stop. Only where the service manager has a watchdog do the ticks reach this
// thread (each wakes it), and a tick beats once half the watchdog's interval would pass before
// the next one. The settings file is never written, since nothing here changes a value.
class HeadlessService : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadlessService)

public:
    HeadlessService(ProgramRun &run, ServiceNotifier &notifier, QObject *parent = nullptr);

    std::optional<ProgramRun::StartFailure> start();
    void reload();
    // Switches off what is on, then tells stopped().
    void stop();

signals:
    void stopped();

private:
    void ticked();

    ProgramRun &m_run;
    ServiceNotifier &m_notifier;
    std::chrono::milliseconds m_beatWithin{0};
    std::optional<qint64> m_lastBeatMs; // on the run's monotonic clock
};
