#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the timing device library recorded, read back in the two ways it offers.

// One switching call, stamped by the library on CLOCK_REALTIME.
struct TimingCall
{
    bool on = false;
    qint32 id = 0;
    qint64 ns = 0;
};

// Every switching call that reached the library loaded in this process, in order.
QList<TimingCall> inProcessCalls(const QString &library);

// One line of the log that the library writes for a program that the benchmark started.
struct LoggedCall
{
    QString what;
    qint32 id = 0;
    qint64 ns = 0;
};

QList<LoggedCall> readDeviceLog(const QString &path);
std::optional<LoggedCall> firstLogged(const QList<LoggedCall> &calls, const QString &what);
