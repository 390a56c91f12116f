#include "probe.h"

#include "childprocess.h"
#include "testplatform.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

#include <sys/stat.h>

namespace {
// Far above what any answer takes; an answer that never comes fails the test, not the run.
constexpr int kAnswerTimeoutMs = 10000;
} // namespace

Probe::Probe(const QString &configHome, const QString &home, const QString &library,
             const QString &preload, bool stalledErrors)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The devices file's folder as Linux and as Windows take it; each platform reads its own.
    if (configHome.isEmpty()) {
        environment.remove("XDG_CONFIG_HOME");
        environment.remove("APPDATA");
    } else {
        environment.insert("XDG_CONFIG_HOME", configHome);
        environment.insert("APPDATA", configHome);
    }
    if (!home.isEmpty())
        environment.insert("HOME", home);
    if (!preload.isEmpty())
        environment.insert("LD_PRELOAD", preload);
    m_process.setProcessEnvironment(environment);
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_errors += QString::fromUtf8(m_process.readAllStandardError()); });
    if (stalledErrors)
        m_stalledErrors = std::make_unique<StalledStandardError>(m_process);
    else
        endWithThisProcess(m_process);
    m_process.start(QStringLiteral(DEVICES_PROBE),
                    {library.isEmpty() ? QStringLiteral(BUILTIN_DEVICE_LIBRARY) : library});
    if (m_stalledErrors)
        m_stalledErrors->started();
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
    return setFileMode(path.toStdString(), unsigned(mode));
}

QString writeDevicesFile(const QString &configHome, const QByteArray &text, int mode)
{
    const QString path = QDir(configHome).filePath("Brisolva/devices.ini");
    return writeFile(path, text, mode) ? path : QString();
}
