#pragma once

#include <QtGlobal>

// What a channel needs of the devices: switching one on or off by id. The device library is one;
// tests use a plain fake.
class Switcher
{
public:
    virtual ~Switcher() = default;
    // False when the device library reports the call as failed; the channel goes on regardless.
    virtual bool turnOn(qint32 id) = 0;
    virtual bool turnOff(qint32 id) = 0;
};
