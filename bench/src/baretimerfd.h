#pragma once

#include <QList>

#include <thread>

// The reference for the tick tail: a thread of this process that does nothing but wait on an
// absolute CLOCK_REALTIME timerfd for the start of each second and note when it woke. What it
// sees late, the scheduler made late.
class BareTimerfd
{
    Q_DISABLE_COPY_MOVE(BareTimerfd)

public:
    // Throws std::runtime_error when the timer cannot be made.
    BareTimerfd();
    ~BareTimerfd();

    // Ends the thread and gives every wake-up, as CLOCK_REALTIME nanoseconds.
    QList<qint64> stop();

private:
    void run();

    int m_timer = -1;
    int m_stop = -1;
    QList<qint64> m_wakeUps;
    std::thread m_thread;
};
