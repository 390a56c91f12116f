#pragma once

#include "deviceentry.h"
#include "onrecord.h"

#include <QList>
#include <QString>

class Clock;
class DeviceSource;
class Schedule;

// Takes over what a run that was killed while a device was on left in the record. Its off is
// sent at once when it is due, or at its due second by the entry's channel, which counts on as
// if it had switched the device on itself: a restart a second later counts on. Each is told in
// the log.
class LeftOnTakeover
{
public:
    // listed: the devices the library lists now.
    LeftOnTakeover(const Clock &clock, DeviceSource &source, const QList<DeviceEntry> &listed);

    // What the record at path names; why it could not be used is told in the log. Before a
    // writer of that record starts.
    static OnEntries read(const QString &path);
    void takeOver(const OnEntries &left, Schedule &schedule) const;

private:
    QString deviceText(const OnEntry &entry) const;
    QString leftOnText(const OnEntry &entry) const;
    void switchOffNow(const OnEntry &entry, qint64 now) const;

    const Clock &m_clock;
    DeviceSource &m_source;
    const QList<DeviceEntry> &m_listed;
};
