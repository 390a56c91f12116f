#pragma once

#include <QStringList>

#include <functional>

class DeviceSource;

// Asks the device library now and then what it has found for the user to see, and whether it
// knows of a device that may have been left on. A device that never answers is told some time
// after the start, and an off that does not get through some time after it was sent, so one
// ask every other tick is soon enough; driven by the tick, so that asking wakes nobody.
class ProblemsPoll
{
public:
    struct Told
    {
        // What the library found since it was last asked; never empty.
        std::function<void(const QStringList &problems)> problemsFound;
        // The library's own word on whether a device may have been left on changed.
        std::function<void(bool mayBeOn)> mayBeOnChanged;
        // Every answer, changed or not; none: not told.
        std::function<void(bool mayBeOn)> answered;
    };

    ProblemsPoll(DeviceSource &source, Told told);

    // After each tick step of channel 1.
    void ticked();

private:
    void ask();

    static constexpr int kTicksBetweenAsking = 2;

    DeviceSource &m_source;
    const Told m_told;
    int m_ticksSinceAsked = 0;
    bool m_mayBeOn = false;
};
