#pragma once

#include "switchinglibrary.h"

#include <QString>

#include <functional>

class PlanLog;
class RunChannels;
class SettingsStore;

// A reload while the run runs: the devices as the library lists them now and the values as the
// store holds them now, applied from the next switching on; a running count goes on. The log
// tells what changed, and each channel's plan. A settings file that cannot be read (or is gone,
// or empty: most likely an edit saved half-way) changes no value: the values in force stay,
// and the log and the front end are told why.
class RunReload
{
public:
    RunReload(RunChannels &channels, PlanLog &log);

    // list: lists the devices again. shown: told of each channel once its values are in place.
    // problem: told a line for the user to see.
    void reload(const std::function<LibraryListing()> &list, const SettingsStore &store,
                const std::function<void(int channel)> &shown,
                const std::function<void(const QString &line)> &problem);

private:
    RunChannels &m_channels;
    PlanLog &m_log;
};
