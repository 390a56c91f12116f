// systemd's notify protocol, spoken for real: a datagram socket of the test's own in
// NOTIFY_SOCKET, as systemd gives a Type=notify service.
#include "builtprogram.h"
#include "testmain.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
class NotifySocket
{
public:
    explicit NotifySocket(const QString &path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~NotifySocket() { ::close(m_fd); }
    bool isBound() const { return m_bound; }

    // The next datagram, or empty after ms.
    QByteArray next(int ms)
    {
        pollfd ready = {m_fd, POLLIN, 0};
        if (::poll(&ready, 1, ms) != 1)
            return {};
        char buffer[4096];
        const ssize_t length = ::recv(m_fd, buffer, sizeof buffer, 0);
        return length > 0 ? QByteArray(buffer, length) : QByteArray();
    }

private:
    QString m_path;
    int m_fd = -1;
    bool m_bound = false;
};
} // namespace

class TestNotify : public QObject
{
    Q_OBJECT

private slots:
    void readyThenABeatEverySecondThenStopping()
    {
        BuiltProgram program;
        NotifySocket socket(program.path("notify"));
        QVERIFY(socket.isBound());
        program.environment().insert("NOTIFY_SOCKET", program.path("notify"));
        program.environment().insert("WATCHDOG_USEC", "3000000");
        program.start();

        QCOMPARE(socket.next(10000), QByteArray("READY=1"));
        for (int beat = 0; beat < 3; ++beat)
            QCOMPARE(socket.next(1500), QByteArray("WATCHDOG=1"));

        program.signal(SIGTERM);
        QByteArray message;
        do
            message = socket.next(5000);
        while (message == "WATCHDOG=1");
        QCOMPARE(message, QByteArray("STOPPING=1"));
        QCOMPARE(program.waitForExit(), 0);
    }

    void noWatchdogNoBeats()
    {
        BuiltProgram program;
        NotifySocket socket(program.path("notify"));
        QVERIFY(socket.isBound());
        program.environment().insert("NOTIFY_SOCKET", program.path("notify"));
        program.start();
        QCOMPARE(socket.next(10000), QByteArray("READY=1"));
        QCOMPARE(socket.next(2500), QByteArray());
        program.signal(SIGTERM);
        QCOMPARE(socket.next(5000), QByteArray("STOPPING=1"));
        QCOMPARE(program.waitForExit(), 0);
    }
};

BRISOLVA_TEST_GUILESS_MAIN(TestNotify)
#include "tst_notify.moc"
