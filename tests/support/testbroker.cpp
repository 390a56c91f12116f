/*
 * Runs mosquitto as a child process on a configuration written into the test's directory and
 * gathers its output in m_log. start() launches it and waits for the log to say that it is
 * running; stop() ends it, also when it is frozen. The log is drained both by the readyRead signal
 * and by log(), so it can be read with or without a running event loop.
 */
#include "testbroker.h"

#include "childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace {
constexpr int kStartTimeoutMs = 10000;
} // namespace

quint16 TestBroker::freePort()
{
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    // Port 0, left by the zeroed address, makes the kernel pick a free port, which getsockname()
    // reads back. The result stays 0 if a call fails.
    if (sock >= 0 && bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (sock >= 0)
        close(sock);
    return port;
}

QByteArray TestBroker::persistentSettings(quint16 port, const QString &directory)
{
    return "listener " + QByteArray::number(port) +
           " 127.0.0.1\nallow_anonymous true\npersistence true\npersistence_location " +
           QFile::encodeName(directory) + "/\n";
}

TestBroker::TestBroker(const QString &directory) : m_directory(directory)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead,
                     [this] { m_log += QString::fromUtf8(m_process.readAll()); });
}

bool TestBroker::start(const QByteArray &settings)
{
    const QString configuration = QDir(m_directory).filePath("mosquitto.conf");
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly)) {
        QTest::qFail(qPrintable("cannot write " + configuration), __FILE__, __LINE__);
        return false;
    }
    // Started as root, mosquitto would otherwise become the mosquitto user, who cannot read the
    // test's private directory.
    file.write("user root\nlog_dest stderr\nlog_type all\nconnection_messages true\n");
    file.write(settings);
    file.close();

    // An earlier run's " running" would otherwise end the wait below at once.
    m_log.clear();
    // freeze() must hold whatever happens to the test's own process group.
    endWithThisProcess(m_process, true);
    m_process.start("/usr/sbin/mosquitto", {"-c", configuration});
    const QDeadlineTimer deadline(kStartTimeoutMs);
    // A process that dies early ends the wait before the deadline.
    while (!log().contains(" running") && m_process.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    if (!log().contains(" running")) {
        QTest::qFail(qPrintable("mosquitto did not start:\n" + log()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TestBroker::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A frozen process keeps a SIGTERM pending until it runs again.
    thaw();
    // SIGTERM lets mosquitto save its persistent state on the way out, which a kill does not.
    m_process.terminate();
    if (!m_process.waitForFinished(kStartTimeoutMs))
        m_process.kill();
    m_process.waitForFinished();
}

void TestBroker::freeze()
{
    // Without a process the id is 0, and kill() on 0 would signal the test's own process group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void TestBroker::thaw()
{
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

QString TestBroker::log()
{
    m_log += QString::fromUtf8(m_process.readAll());
    return m_log;
}
