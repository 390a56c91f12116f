#pragma once

#include <QObject>
#include <QTimer>

class Clock;

// Ticks once in every wall-clock second, within a millisecond or two of its start. A
// free-running 1000 ms timer drifts across second boundaries and sooner or later skips the one
// second in an hour that matters; this one is re-armed against the wall clock on every tick.
class SecondTicker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecondTicker)

public:
    // How long after the start of a second the tick is due; timers count whole milliseconds, so
    // it comes up to 1 ms later. A timer that fires a little early is caught by the check for a
    // second already ticked.
    static constexpr int kDelayIntoSecondMs = 0;

    explicit SecondTicker(const Clock &clock, QObject *parent = nullptr);

    void start();
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    // Milliseconds from now (since the epoch) to the next tick.
    static int msUntilNextTick(qint64 now);

signals:
    void tick();

private:
    void onTimeout();
    void arm(qint64 now);

    const Clock &m_clock;
    QTimer m_timer;
    qint64 m_lastTickedSecond = -1;
};
