#include "benchbroker.h"

#include "childprocess.h"
#include "wallclock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kListenTimeoutMs = 10'000;
constexpr int kStopTimeoutMs = 5000;

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port that nothing listens on now; the broker takes it a moment later.
quint16 freePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    const bool found = probe >= 0 &&
                       bind(probe, reinterpret_cast<const sockaddr *>(&address), size) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr *>(&address), &size) == 0;
    if (probe >= 0)
        close(probe);
    if (!found)
        throw std::runtime_error("no free port on 127.0.0.1 for the broker");
    return ntohs(address.sin_port);
}

bool listens(quint16 port)
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        probe >= 0 &&
        ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (probe >= 0)
        close(probe);
    return connected;
}
} // namespace

BenchBroker::BenchBroker(const QString &workDir) : m_port(freePort())
{
    const QString program = QStandardPaths::findExecutable(
        QStringLiteral("mosquitto"),
        {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    if (program.isEmpty())
        throw std::runtime_error("mosquitto is not installed (Debian package mosquitto)");
    const QString config = QDir(workDir).filePath(QStringLiteral("broker.conf"));
    const QString log = QDir(workDir).filePath(QStringLiteral("broker.log"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the broker's configuration");
    // Nagle's algorithm would hold a packet back while the one before is unacknowledged, which
    // a subscriber that never answers would see as a late second command.
    file.write(QStringLiteral("listener %1 127.0.0.1\n"
                              "allow_anonymous true\n"
                              "persistence false\n"
                              "set_tcp_nodelay true\n")
                   .arg(m_port)
                   .toUtf8());
    file.close();

    m_process.setProgram(program);
    m_process.setArguments({QStringLiteral("-c"), config});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(log);
    endWithBenchmark(m_process);
    m_process.start();
    if (!m_process.waitForStarted())
        throw std::runtime_error(
            qPrintable(QStringLiteral("mosquitto did not start: %1").arg(m_process.errorString())));
    const qint64 deadline = realtimeNs() + qint64(kListenTimeoutMs) * 1'000'000;
    while (!listens(m_port)) {
        if (realtimeNs() > deadline || m_process.waitForFinished(20)) {
            QFile output(log);
            output.open(QIODevice::ReadOnly);
            throw std::runtime_error(
                qPrintable(QStringLiteral("mosquitto does not listen on 127.0.0.1:%1:\n%2")
                               .arg(m_port)
                               .arg(QString::fromLocal8Bit(output.readAll()))));
        }
    }
}

BenchBroker::~BenchBroker()
{
    m_process.terminate();
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}
