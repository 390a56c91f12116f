#pragma once

#include "secondwaker.h"

#include <QSocketNotifier>

// Waits for a second with a kernel timer on the real-time clock, set to expire at the second
// itself: it fires on the instant, whatever the load and the timer slack of relative waits. It
// also fires at once when the clock is set (by hand, or by time synchronisation stepping it), so
// the ticker re-aims at the new second instead of waiting out a stale expiry. Linux only.
class TimerFdWaker final : public SecondWaker
{
    Q_OBJECT

public:
    // Null if the kernel gives no such timer.
    static std::unique_ptr<TimerFdWaker> create(QObject *parent = nullptr);
    ~TimerFdWaker() override;

    void aimAt(qint64 epochSecond) override;
    void cancel() override;

private:
    TimerFdWaker(int fd, QObject *parent);
    void onReadable();
    bool arm(qint64 epochSecond, int flags);

    const int m_fd;
    QSocketNotifier m_notifier;
    bool m_cancelOnSet = true;
};
