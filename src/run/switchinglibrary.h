#pragma once

#include "deviceentry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class CallWatch;
class Clock;
class DeviceSource;
class WatchedSource;

struct LibraryListing
{
    QList<DeviceEntry> devices;
    // Why the library could not be loaded or its devices not listed: the start-up error.
    std::optional<QString> failure;
    // What the library has found for the user to see so far (at the load only).
    QStringList problems;
};

// The device library as the switching thread holds it: loaded, listed and unloaded there, and
// unloaded only after everything that calls it has gone. Every call into it is watched (see
// CallWatch).
class SwitchingLibrary
{
    Q_DISABLE_COPY_MOVE(SwitchingLibrary)

public:
    // Loads the device library; throws DeviceError.
    using Load = std::function<std::unique_ptr<DeviceSource>()>;

    SwitchingLibrary(Load load, CallWatch &watch, const Clock &clock);
    ~SwitchingLibrary();

    // Loads the library and lists its devices; on failure nothing stays loaded.
    LibraryListing load();
    // Lists the devices again; on failure the list read before stays.
    LibraryListing list();
    void unload();

    // Once loaded; every call through it is watched.
    DeviceSource &source();
    // What held the ticks of the seconds [fromSecond, toSecond), if a slow library call did.
    std::optional<QString> heldTicks(qint64 fromSecond, qint64 toSecond) const;
    // The devices as last listed.
    const QList<DeviceEntry> &devices() const { return m_devices; }

private:
    const Load m_load;
    CallWatch &m_watch;
    const Clock &m_clock;
    std::unique_ptr<DeviceSource> m_source;
    std::unique_ptr<WatchedSource> m_watched;
    QList<DeviceEntry> m_devices;
};
