#pragma once

#include <QObject>

// Carries the signals a running program gets into its event loop: SIGTERM and SIGINT (shutdown,
// Ctrl-C) ask it to stop, SIGHUP to read its settings and devices again, window and headless
// alike. SIGPIPE is ignored: a log reader that went away is no reason to stop. Does nothing on
// Windows. One per process.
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
