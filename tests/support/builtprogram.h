#pragma once

#include "childprocess.h"
#include "fakedevices.h"
#include "faketime.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

// One run of the built program (headless unless told otherwise), beside the tests' fake device
// library or another one, with a configuration folder of its own and no display of any kind. Its
// standard error, the log, is kept for the test. It ends with the test process, however that
// ends.
class BuiltProgram
{
public:
    explicit BuiltProgram(const QString &deviceLibrary = FakeDevices::libraryPath())
    {
        QDir(m_dir.path()).mkpath("bin");
        QDir(m_dir.path()).mkpath("config/Brisolva");
        QFile::copy(QStringLiteral(BRISOLVA_PROGRAM), path("bin/brisolva"));
        // The program that brisolva --headless hands over to.
        QFile::copy(QFileInfo(QStringLiteral(BRISOLVA_PROGRAM)).dir().filePath("brisolva-headless"),
                    path("bin/brisolva-headless"));
        QFile::copy(deviceLibrary, path("bin/libTellUsbD101.so"));
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "NOTIFY_SOCKET",
                                 "JOURNAL_STREAM", "WATCHDOG_USEC", "WATCHDOG_PID"})
            m_environment.remove(name);
        m_environment.insert("XDG_CONFIG_HOME", path("config"));
        m_environment.insert("XDG_STATE_HOME", path("state"));
        m_environment.insert("BRISOLVA_FAKE_DEVICES", "7=Pump;3=Fläkt");
        m_environment.insert("BRISOLVA_FAKE_LOG", path("calls"));
        m_environment.insert("LC_ALL", "C.UTF-8");
        m_environment.insert("TZ", "UTC");
    }
    ~BuiltProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString iniPath() const { return folder("config/Brisolva/Brisolva.ini"); }
    // Runs on the configuration and state folders of an earlier run, as a later start of the
    // same installation does; the earlier one must outlive this one. The settings and the
    // devices file written here are then that run's.
    void useFoldersOf(const BuiltProgram &earlier)
    {
        m_folders = earlier.m_folders;
        m_environment.insert("XDG_CONFIG_HOME", folder("config"));
        m_environment.insert("XDG_STATE_HOME", folder("state"));
    }
    QProcessEnvironment &environment() { return m_environment; }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

    void writeSettings(const QByteArray &ini)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
    }
    // config/Brisolva/devices.ini, private to the user as a file with a password must be.
    void writeDevicesFile(const QByteArray &content)
    {
        QFile file(folder("config/Brisolva/devices.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(file.write(content) == content.size());
    }
    // A file in bin/ under its own name, as installed beside the program: a plugin.
    bool putBeside(const QString &file)
    {
        const QString copy = path("bin/" + QFileInfo(file).fileName());
        QFile::remove(copy);
        return QFile::copy(file, copy);
    }
    QByteArray settingsBytes() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void startClockAt(const QString &start) { startWallClockAt(m_environment, start); }

    void start(const QStringList &arguments = {"--headless"})
    {
        m_process.setProcessEnvironment(m_environment);
        endWithThisProcess(m_process);
        m_process.start(path("bin/brisolva"), arguments);
        QVERIFY(m_process.waitForStarted());
    }

    // The window, on a platform that shows nothing, or the headless program.
    void startFront(bool window)
    {
        if (window)
            m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        start(window ? QStringList{} : QStringList{"--headless"});
    }

    // The log so far.
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    // Waits for a log line matching pattern; the whole match, or empty after ms.
    QString waitForLine(const QString &pattern, int ms = 10000)
    {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        const QDeadlineTimer deadline(ms);
        do {
            const QRegularExpressionMatch match = line.match(log());
            if (match.hasMatch())
                return match.captured();
            if (m_process.state() == QProcess::NotRunning && !m_process.bytesAvailable())
                break;
            m_process.waitForReadyRead(50);
        } while (!deadline.hasExpired());
        return {};
    }

    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    // The exit code, or -1 if the program did not end normally within ms.
    int waitForExit(int ms = 20000)
    {
        if (!m_process.waitForFinished(ms))
            return -1;
        log();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    QStringList calls() const
    {
        QFile file(path("calls"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QString folder(const QString &relative) const { return QDir(m_folders).filePath(relative); }

    QTemporaryDir m_dir;
    QString m_folders = m_dir.path(); // where config/ and state/ are
    QProcessEnvironment m_environment;
    QProcess m_process;
    QString m_log;
};
