#include "probe.h"

#include "childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace {
// Far above what any answer takes; an answer that never comes fails the test, not the run.
constexpr int kAnswerTimeoutMs = 10000;
} // namespace

namespace {

// A pipe filled up to its last byte; false when that fails.
bool fullPipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    const QByteArray block(4096, 'x');
    while (::write(ends[1], block.constData(), std::size_t(block.size())) > 0) {
    }
    // The last bytes that would fit one by one.
    while (::write(ends[1], "x", 1) == 1) {
    }
    return errno == EAGAIN;
}

} // namespace

Probe::Probe(const QString &configHome, const QString &home, const QString &library,
             const QString &preload, bool stalledErrors)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (configHome.isEmpty())
        environment.remove("XDG_CONFIG_HOME");
    else
        environment.insert("XDG_CONFIG_HOME", configHome);
    if (!home.isEmpty())
        environment.insert("HOME", home);
    if (!preload.isEmpty())
        environment.insert("LD_PRELOAD", preload);
    m_process.setProcessEnvironment(environment);
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_errors += QString::fromUtf8(m_process.readAllStandardError()); });
    endWithThisProcess(m_process);
    int ends[2] = {-1, -1};
    if (stalledErrors) {
        if (!fullPipe(ends))
            qFatal("devicesprobe: no full pipe for its standard error");
        m_stalledReader = ends[0];
        const pid_t parent = ::getpid();
        const int writeEnd = ends[1];
        m_process.setChildProcessModifier([parent, writeEnd] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            // A write then waits for the reader, as it does on a terminal after Ctrl+S.
            ::fcntl(writeEnd, F_SETFL, ::fcntl(writeEnd, F_GETFL) & ~O_NONBLOCK);
            ::dup2(writeEnd, STDERR_FILENO);
        });
    }
    m_process.start(QStringLiteral(DEVICES_PROBE),
                    {library.isEmpty() ? QStringLiteral(BUILTIN_DEVICE_LIBRARY) : library});
    if (ends[1] >= 0)
        ::close(ends[1]);
    if (!m_process.waitForStarted())
        qFatal("devicesprobe: %s", qPrintable(m_process.errorString()));
}

Probe::~Probe()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kAnswerTimeoutMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    if (m_stalledReader >= 0)
        ::close(m_stalledReader);
}

QList<DeviceEntry> Probe::list()
{
    QList<DeviceEntry> devices;
    const int count = ask("list").toInt();
    for (int i = 0; i < count; ++i) {
        const QList<QByteArray> fields = readLine().split('\t');
        devices.append(
            {fields.value(0).toInt(), QString::fromUtf8(fields.value(1)), fields.value(2).toInt()});
    }
    return devices;
}

Probe::Switched Probe::turn(const char *command, qint32 id)
{
    const QList<QByteArray> fields =
        ask(QByteArray(command) + ' ' + QByteArray::number(id)).split(' ');
    return {fields.value(0).toInt(), fields.value(1).toLongLong()};
}

QString Probe::errors()
{
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
    return m_errors;
}

QString Probe::finish()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kAnswerTimeoutMs))
        QTest::qFail("devicesprobe did not end", __FILE__, __LINE__);
    return errors();
}

QByteArray Probe::ask(const QByteArray &command)
{
    m_process.write(command + '\n');
    return readLine();
}

QByteArray Probe::readLine()
{
    const QDeadlineTimer deadline(kAnswerTimeoutMs);
    while (!m_process.canReadLine() && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    if (!m_process.canReadLine()) {
        QTest::qFail("devicesprobe gave no answer", __FILE__, __LINE__);
        return {};
    }
    return m_process.readLine().chopped(1);
}

QStringList deviceNames(const QList<DeviceEntry> &devices)
{
    QStringList names;
    for (const DeviceEntry &device : devices)
        names << device.name;
    return names;
}

bool writeFile(const QString &path, const QByteArray &text, int mode)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
        file.write(text) != text.size()) {
        return false;
    }
    file.close();
    return chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

QString writeDevicesFile(const QString &configHome, const QByteArray &text, int mode)
{
    const QString path = QDir(configHome).filePath("Brisolva/devices.ini");
    return writeFile(path, text, mode) ? path : QString();
}
