#pragma once

#include <QString>
#include <QtGlobal>

// One device as the device library lists it; the device lists show one entry per device.
struct DeviceEntry
{
    qint32 id = 0;
    QString name;

    friend bool operator==(const DeviceEntry &, const DeviceEntry &) = default;
};
