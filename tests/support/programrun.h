#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// One run of the built program, offscreen, beside the tests' fake device library, with a
// configuration folder of its own. The fake library logs every call to a file, which tells
// when start-up has reached the device library.
class ProgramRun
{
public:
    ProgramRun()
    {
        QDir(m_dir.path()).mkpath("bin");
        QDir(m_dir.path()).mkpath("config/Brisolva");
        QFile::copy(QStringLiteral(BRISOLVA_PROGRAM), path("bin/brisolva"));
        QFile::copy(FakeDevices::libraryPath(), path("bin/libTellUsbD101.so"));
    }

    QString path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }
    QString iniPath() const { return path("config/Brisolva/Brisolva.ini"); }
    QString configDir() const { return path("config"); }

    // devices: as BRISOLVA_FAKE_DEVICES, "7=Pump;3=Fläkt".
    void start(const QString &devices = {}, const QString &configHome = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", configHome.isEmpty() ? configDir() : configHome);
        environment.insert("BRISOLVA_FAKE_DEVICES", devices);
        environment.insert("BRISOLVA_FAKE_LOG", path("calls"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(path("bin/brisolva"), {});
    }

    // True once the program has asked the device library for its devices.
    bool waitUntilLoading(int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (QFile(path("calls")).size() > 0)
                return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(20);
        }
        return false;
    }

    // Closes the program as a shutdown does; the exit code, or -1 if it did not end normally.
    int terminate(int ms = 20000)
    {
        m_process.terminate();
        if (!m_process.waitForFinished(ms)) {
            m_process.kill();
            m_process.waitForFinished();
            return -1;
        }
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
    QTemporaryDir m_dir;
    QProcess m_process;
};
