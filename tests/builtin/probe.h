#pragma once

#include "childprocess.h"
#include "deviceentry.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Drives a devicesprobe process: the built-in library with the devices file under configHome.
class Probe
{
public:
    struct Switched
    {
        qint32 result = -1;
        qint64 nanoseconds = -1;
    };

    // XDG_CONFIG_HOME for the library; an empty one leaves it unset, with HOME set to home.
    // library: the device library's path; empty: the built-in library of this build.
    // preload: a library for LD_PRELOAD; empty: none.
    // stalledErrors: standard error is a full pipe that nobody reads, as a reader that stopped
    // reading leaves it; errors() then has nothing.
    explicit Probe(const QString &configHome, const QString &home = {}, const QString &library = {},
                   const QString &preload = {}, bool stalledErrors = false);
    ~Probe();
    Q_DISABLE_COPY_MOVE(Probe)

    qint64 processId() const { return m_process.processId(); }

    QList<DeviceEntry> list();
    Switched turnOn(qint32 id) { return turn("on", id); }
    Switched turnOff(qint32 id) { return turn("off", id); }

    // Everything the library wrote on standard error so far.
    QString errors();
    // Ends the probe, and so the library; everything it wrote on standard error.
    QString finish();
    // Whether the probe, once ended, returned 0 rather than crashing or failing.
    bool endedCleanly() const
    {
        return m_process.state() == QProcess::NotRunning &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    Switched turn(const char *command, qint32 id);
    QByteArray ask(const QByteArray &command);
    QByteArray readLine();

    QProcess m_process;
    QString m_errors;
    std::unique_ptr<StalledStandardError> m_stalledErrors;
};

// The names, in the order listed.
QStringList deviceNames(const QList<DeviceEntry> &devices);

// Writes a file with the given permissions, creating its folder; false when that fails.
bool writeFile(const QString &path, const QByteArray &text, int mode = 0600);

// Writes configHome/Brisolva/devices.ini; its path, or an empty one when that fails.
QString writeDevicesFile(const QString &configHome, const QByteArray &text, int mode = 0600);
