#pragma once

#include <QObject>
#include <QTimer>

class Clock;
class QDateTime;

// Ticks once in every wall-clock second, a few milliseconds after the second begins. A
// free-running 1000 ms timer drifts across second boundaries and sooner or later skips the one
// second in an hour that matters; this one is re-armed against the wall clock on every tick.
class SecondTicker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecondTicker)

public:
    // How long after the start of a second the tick is due; room for timer and clock jitter.
    static constexpr int kDelayIntoSecondMs = 5;

    explicit SecondTicker(const Clock &clock, QObject *parent = nullptr);

    void start();
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    // Milliseconds from now to the next tick.
    static int msUntilNextTick(const QDateTime &now);

signals:
    void tick();

private:
    void onTimeout();
    void arm(const QDateTime &now);

    const Clock &m_clock;
    QTimer m_timer;
    qint64 m_lastTickedSecond = -1;
};
