#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <thread>

// The floor of an ON command on the broker: a thread of this process that does nothing but wait
// on an absolute CLOCK_REALTIME timerfd for the start of each second it is given, and then
// write()s a PUBLISH built beforehand, at QoS 1 as the program's commands go, on a socket
// connected to the broker before. What the program takes beyond it, the program took.
class FloorPublisher
{
    Q_DISABLE_COPY_MOVE(FloorPublisher)

public:
    // The first second (since the epoch) after the one given at which to publish.
    using NextSecond = std::function<qint64(qint64 afterSecond)>;

    // Connects and starts the thread. Throws std::runtime_error.
    FloorPublisher(quint16 port, const QByteArray &topic, const QByteArray &payload,
                   NextSecond next);
    ~FloorPublisher();

    // Ends the thread and gives the start of every second at which the PUBLISH was written
    // whole, as CLOCK_REALTIME nanoseconds.
    QList<qint64> stop();
    // When each of those writes began, as the real-time clock read just before it; after stop().
    const QList<qint64> &writes() const { return m_writes; }

private:
    void run();
    void takeAcknowledgements();

    QByteArray m_publish;
    NextSecond m_next;
    int m_socket = -1;
    int m_timer = -1;
    int m_stop = -1;
    QList<qint64> m_sent;
    QList<qint64> m_writes;
    std::thread m_thread;
};
