#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtGlobal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// A pipe that a log writer writes into and the test reads from, or leaves unread: the reader is
// alive all along, as a terminal after Ctrl+S or `| less` on its first screen.
class LogPipe
{
    Q_DISABLE_COPY_MOVE(LogPipe)

public:
    LogPipe()
    {
        if (::pipe2(m_ends, O_CLOEXEC) != 0)
            qFatal("no pipe");
    }
    ~LogPipe()
    {
        closeReadEnd();
        closeWriteEnd();
    }

    int writeEnd() const { return m_ends[1]; }
    void closeReadEnd()
    {
        if (m_ends[0] >= 0)
            ::close(m_ends[0]);
        m_ends[0] = -1;
    }

    void closeWriteEnd()
    {
        if (m_ends[1] >= 0)
            ::close(m_ends[1]);
        m_ends[1] = -1;
    }

    // Everything until every write end is closed.
    QByteArray readAll()
    {
        QByteArray all = m_pending;
        m_pending.clear();
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::read(m_ends[0], buffer, sizeof buffer)) > 0)
            all.append(buffer, got);
        return all;
    }

    // What JOURNAL_STREAM holds when the write end is the journal's stream.
    QByteArray journalStream() const
    {
        struct stat info = {};
        ::fstat(m_ends[1], &info);
        return QByteArray::number(qulonglong(info.st_dev)) + ':' +
               QByteArray::number(qulonglong(info.st_ino));
    }

    // Fills what the pipe holds with empty lines, as a reader that stopped reading leaves it.
    void fill() { fillPipe(m_ends[1]); }
    static void fillPipe(int fd)
    {
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        const QByteArray block(4096, '\n');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last bytes, which a whole block would not fit in.
        while (::write(fd, "\n", 1) == 1) {
        }
        ::fcntl(fd, F_SETFL, flags);
    }

    // The next line that is not empty; empty when none came within ms.
    QByteArray readLine(int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            qsizetype start = 0;
            while (start < m_pending.size() && m_pending.at(start) == '\n')
                ++start;
            m_pending.remove(0, start);
            const qsizetype end = m_pending.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_pending.left(end + 1);
                m_pending.remove(0, end + 1);
                return line;
            }
            pollfd ready{m_ends[0], POLLIN, 0};
            if (::poll(&ready, 1, int(deadline.remainingTime())) <= 0)
                return {};
            char buffer[65536];
            const ssize_t got = ::read(m_ends[0], buffer, sizeof buffer);
            if (got <= 0)
                return {};
            m_pending.append(buffer, got);
        }
    }

private:
    int m_ends[2] = {-1, -1};
    QByteArray m_pending;
};
