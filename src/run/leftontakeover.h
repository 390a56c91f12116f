#pragma once

#include "deviceentry.h"
#include "onrecord.h"

#include <QList>
#include <QString>

class Clock;
class DeviceSource;
class Schedule;

// Takes over what a run that was killed while a device was on left in the record. Its off is
// sent at its due second by the entry's channel, which counts on as if it had switched the device
// on itself: a restart a second later counts on. The off is sent at once when it is due, when the
// device went on later than this start's clock says now (that clock is behind the killed run's),
// when the entry was written ahead of a switching that may or may not have come, and when its
// off was sent before but not known to have arrived. Each is told in the log.
class LeftOnTakeover
{
public:
    // listed: the devices the library lists now.
    LeftOnTakeover(const Clock &clock, DeviceSource &source, const QList<DeviceEntry> &listed);

    // What the record at path names; why it could not be used is told in the log. Before a
    // writer of that record starts.
    static OnEntries read(const QString &path);
    // Returns the entries whose off it sent.
    OnEntries takeOver(const OnEntries &left, Schedule &schedule) const;

private:
    QString deviceText(const OnEntry &entry) const;
    QString unlistedText(const OnEntry &entry) const;
    QString leftOnText(const OnEntry &entry) const;
    QString timeText(qint64 ms) const;
    void switchOffNow(const OnEntry &entry, const QString &line) const;

    const Clock &m_clock;
    DeviceSource &m_source;
    const QList<DeviceEntry> &m_listed;
};
