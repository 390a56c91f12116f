#pragma once

#include "switchinglibrary.h"

#include <functional>

class PlanLog;
class RunChannels;
class SettingsStore;

// A reload while the run runs: the devices as the library lists them now and the values as the
// store holds them now, applied from the next switching on; a running count goes on. The log
// tells what changed, and each channel's plan.
class RunReload
{
public:
    RunReload(RunChannels &channels, PlanLog &log);

    // list: lists the devices again. shown: told of each channel once its values are in place.
    void reload(const std::function<LibraryListing()> &list, const SettingsStore &store,
                const std::function<void(int channel)> &shown);

private:
    RunChannels &m_channels;
    PlanLog &m_log;
};
