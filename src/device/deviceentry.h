#pragma once

#include <QString>
#include <QtGlobal>

// One device as the device library lists it; the device lists show one entry per device.
struct DeviceEntry
{
    qint32 id = 0;
    QString name;
    // After an ON the device switches itself off after this many seconds whatever happens (its
    // own timer); 0: it has none, or the library does not tell.
    qint32 failsafeOffSeconds = 0;

    friend bool operator==(const DeviceEntry &, const DeviceEntry &) = default;
};
