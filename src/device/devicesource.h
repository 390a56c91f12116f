#pragma once

#include "deviceentry.h"
#include "switcher.h"

#include <QList>

// What the program's run needs of the devices: their list and their switching. The loaded
// device library is one; tests use a plain fake.
class DeviceSource : public Switcher
{
public:
    // Every device in the library's order. Called at start and again at each reload, when a
    // library may list what its configuration now holds. Throws DeviceError for a list that
    // cannot be shown.
    virtual QList<DeviceEntry> readDevices() = 0;
};
