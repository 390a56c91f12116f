#pragma once

#include "schedule.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Clock;
class DeviceLibrary;

// Both channels with no window: the stored values are taken as the window takes them at start,
// and the settings file is never written, since nothing here changes a value.
class HeadlessRunner : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadlessRunner)

public:
    // settingsFile: empty for the user's own store. Throws DeviceError.
    HeadlessRunner(DeviceLibrary &devices, const Clock &clock, QString settingsFile = {},
                   QObject *parent = nullptr);

    // Reads the devices and the stored values and starts both channels.
    void start();
    // Reads the stored values again; they apply from the next switching on, a running count
    // goes on.
    void reload();
    // Switches off every device a channel has on and stops the ticks.
    void stop();

    Schedule &schedule() { return m_schedule; }

private:
    // The settings file read.
    QString restore();

    DeviceLibrary &m_devices;
    const QString m_settingsFile;
    Schedule m_schedule;
    QList<qint32> m_deviceIds;
    QStringList m_deviceNames;
};
