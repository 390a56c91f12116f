#pragma once

#include <QObject>

// Carries the signals a running program gets into its event loop: SIGTERM and SIGINT (shutdown,
// Ctrl-C) ask it to stop, SIGHUP to read its settings and devices again, window and headless
// alike. SIGPIPE is ignored: a log reader that went away is no reason to stop. On Windows the
// console's Ctrl+C, Ctrl+Break, closing and the session's end, and for a window the session's end
// (log-off, shut-down), ask it to stop. One per process.
class ProcessSignals : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProcessSignals)

public:
    explicit ProcessSignals(QObject *parent = nullptr);
    ~ProcessSignals() override;

signals:
    void stop();
    void reload();

private:
    void readPending();

    int m_readEnd = -1;
};
