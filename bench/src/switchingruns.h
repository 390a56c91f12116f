#pragma once

#include "benchprocess.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// The program started for a single switching, again and again: each run gets a settings file
// for the minute that is due and a time zone (TZ) that puts its second 00 on the second that is
// due, is started shortly before it and ended shortly after, as a user or a service manager
// starts and stops it. Its end switches the device off. Symbols are bound at its start
// (LD_BIND_NOW), as they are in a program that has switched before. The runs take configuration
// folders in turn, each with a devices file and a broker client id of its own, so that a run
// still ending never holds the next one's lock. Not thread-safe: one thread drives it.
class SwitchingRuns
{
    Q_DISABLE_COPY_MOVE(SwitchingRuns)

public:
    // Makes a launch for the configuration folder with the given name.
    using MakeLaunch = std::function<Launch(const QString &name)>;

    // Writes the devices files. Throws std::runtime_error.
    SwitchingRuns(const QString &name, MakeLaunch makeLaunch, quint16 port,
                  const QByteArray &commandTopic);
    // Ends every run still going.
    ~SwitchingRuns();

    // Starts a run for the second due (since the epoch). False when it could not be started.
    bool start(qint64 dueSecond);
    // Ends the run started for the second due (SIGTERM), if it is still going.
    void end(qint64 dueSecond);
    // Reaps the runs that have ended, and kills those that were ended long ago and still go.
    void reap();
    void endAll();

    // The starts of the seconds for which a run was started, as CLOCK_REALTIME nanoseconds.
    const QList<qint64> &due() const { return m_due; }
    int startFailures() const { return m_startFailures; }
    // Runs that did not end on SIGTERM in time and were killed.
    int killed() const { return m_killed; }

private:
    struct Run
    {
        qint64 pid = 0;
        qint64 dueSecond = 0;
        qint64 endedNs = 0; // when SIGTERM was sent; 0 while running
    };
    static constexpr int kFolders = 3;

    std::array<Launch, kFolders> m_launches;
    QList<Run> m_runs;
    QList<qint64> m_due;
    int m_started = 0;
    int m_startFailures = 0;
    int m_killed = 0;
};
