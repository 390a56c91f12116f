#pragma once

#include "readywatch.h"

// A service manager's notify socket, as far as start-up goes: a Unix datagram socket that a
// program finds in NOTIFY_SOCKET and tells "READY=1" once it runs. The kernel adds each sender's
// credentials, so that the message is known to come from the process started.
class NotifyWatch final : public ReadyWatch
{
    Q_DISABLE_COPY_MOVE(NotifyWatch)

public:
    // Binds the socket at path, which must not exist.
    explicit NotifyWatch(const QString &path);
    ~NotifyWatch() override;

    bool isBound() const { return m_socket >= 0; }
    // What NOTIFY_SOCKET is set to.
    QString path() const { return m_path; }

    // When the process's READY=1 arrived; none when it did not in time, or the process ended.
    std::optional<qint64> waitForReady(qint64 pid, int timeoutMs) override;
    QString notReadyText() const override { return QStringLiteral("sent no READY=1"); }

private:
    QString m_path;
    int m_socket = -1;
};
