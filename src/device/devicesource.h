#pragma once

#include "deviceentry.h"
#include "switcher.h"

#include <QList>
#include <QStringList>

// What the program's run needs of the devices: their list and their switching. The loaded
// device library is one; tests use a plain fake.
class DeviceSource : public Switcher
{
public:
    // Every device in the library's order, with its own switch-off timer where the library tells
    // it. Called at start and again at each reload, when a library may list what its
    // configuration now holds. Throws DeviceError for a list that cannot be shown.
    virtual QList<DeviceEntry> readDevices() = 0;
    // The problems the library found since it was last asked, for the user to see (a bad line
    // in its configuration, a device that never answered); none from a library that tells none.
    virtual QStringList takeProblems() { return {}; }
    // Whether the library knows of a device that may have been left on: an off it could not
    // deliver, or one the device has not confirmed. False from a library that cannot tell.
    virtual bool deviceMayBeOn() { return false; }
    // Whether deviceMayBeOn() comes from the library itself: without it, no off is confirmed.
    virtual bool tellsMayBeOn() const { return false; }
};
