#pragma once

#include "testplatform.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QtGlobal>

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
        if (!makePipe(m_ends))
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
    void fill() { ::fillPipe(m_ends[1]); }
    static void fillPipe(int fd) { ::fillPipe(fd); }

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
            if (!waitForReading(m_ends[0], int(deadline.remainingTime())))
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
