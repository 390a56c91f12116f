#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class ReadyWatch;

// How a program is started for a measurement.
struct Launch
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    // Where the timing device library appends its calls; empty for other libraries.
    QString deviceLog;
    // Where its standard output and error go; empty to drop them.
    QString outputFile;
};

// One start of a program, from just before the process starts to the moment it is ready: its
// window shown on the benchmark's display, or its READY=1 to a service manager.
class BenchProcess
{
    Q_DISABLE_COPY_MOVE(BenchProcess)

public:
    explicit BenchProcess(Launch launch);
    // Ends a program still running, as a logout would.
    ~BenchProcess();

    // Starts the program and waits until it is ready. False, with failure() saying why, when it
    // did not start or was not ready in time.
    bool start(ReadyWatch &watch);
    void stop();

    qint64 pid() const { return m_process.processId(); }
    double startupMs() const;
    qint64 shownNs() const { return m_shownNs; }
    QString failure() const { return m_failure; }
    // What the program printed.
    QString output() const;

private:
    Launch m_launch;
    QProcess m_process;
    qint64 m_startedNs = 0;
    qint64 m_shownNs = 0;
    QString m_failure;
};
