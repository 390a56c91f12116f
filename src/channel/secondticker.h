#pragma once

#include "exactwait.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class SecondWaker;

// Ticks once in every wall-clock second, at its start. A free-running 1000 ms timer drifts across
// second boundaries and sooner or later skips the one second in an hour that matters; this one
// is aimed at the start of each second of the wall clock. A second gets one tick at most in a
// row: the clock set back repeats its seconds, each with one tick.
class SecondTicker : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecondTicker)

public:
    explicit SecondTicker(const Clock &clock, QObject *parent = nullptr);
    // Waits by the given back ends; for tests that drive the wakes by hand. Without an exact
    // wait no tick is waited for ahead of its second.
    SecondTicker(const Clock &clock, std::unique_ptr<SecondWaker> waker,
                 std::unique_ptr<ExactWait> exact = nullptr, QObject *parent = nullptr);
    ~SecondTicker() override;

    void start();
    void stop();
    bool isActive() const { return m_active; }

    // Seconds whose tick must come on the instant, such as a device switched on: asked as the
    // ticker aims at each second. For those the ticker is woken ahead, has prepare() warm what
    // the tick will use while there is time, and waits out the rest; it still ticks at the start
    // of the second by the clock, never before. Other seconds are ticked as ever.
    struct ExactSeconds
    {
        std::function<bool(qint64 epochSecond)> wanted;
        std::function<void()> prepare;
    };
    void setExactSeconds(ExactSeconds seconds) { m_exactSeconds = std::move(seconds); }
    const ExactSeconds &exactSeconds() const { return m_exactSeconds; }

signals:
    void tick();
    // The wall-clock seconds [fromSecond, toSecond) since the epoch passed with no tick: the
    // computer slept, the process was stopped, or the clock was set forward. Emitted just before
    // the tick of toSecond; never for the time the ticker was stopped.
    void missed(qint64 fromSecond, qint64 toSecond);

private:
    void onWake();
    void aimAt(qint64 epochSecond, bool mayLead);

    const Clock &m_clock;
    SecondWaker *m_waker; // a child, so that it moves to another thread with the ticker
    std::unique_ptr<ExactWait> m_exact;
    ExactSeconds m_exactSeconds;
    // The second the waker was aimed ahead of.
    std::optional<qint64> m_aheadOf;
    bool m_active = false;
    bool m_tickedSinceStart = false;
    std::optional<qint64> m_lastTickedSecond;
};
