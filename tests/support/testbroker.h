#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A mosquitto broker of the test's own on 127.0.0.1, started from a generated configuration.
class TestBroker
{
public:
    // A port nothing listens on at the moment of asking.
    static quint16 freePort();
    // A listener on port that keeps its state over a restart, and with it a test subscriber's
    // session, so that what is sent before the subscriber is back is kept for it.
    static QByteArray persistentSettings(quint16 port, const QString &directory);

    // directory: where the configuration and the broker's saved state are kept.
    explicit TestBroker(const QString &directory);
    ~TestBroker() { stop(); }
    Q_DISABLE_COPY_MOVE(TestBroker)

    // settings: listeners and whatever else the broker needs, one setting a line. Returns once
    // the broker is listening; fails the test otherwise.
    bool start(const QByteArray &settings);
    void stop();
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Freezes the broker (SIGSTOP): connections stay open, nothing is answered.
    void freeze();
    void thaw();

    // What the broker logged so far.
    QString log();

private:
    QString m_directory;
    QProcess m_process;
    QString m_log;
};
