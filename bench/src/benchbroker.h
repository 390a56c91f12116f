#pragma once

#include <QProcess>
#include <QString>

// A mosquitto broker of the benchmark's own on 127.0.0.1, on a port that was free, for as long
// as the object lives.
class BenchBroker
{
    Q_DISABLE_COPY_MOVE(BenchBroker)

public:
    // Starts it and waits until it listens. Throws std::runtime_error.
    explicit BenchBroker(const QString &workDir);
    ~BenchBroker();

    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
