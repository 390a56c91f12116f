/*
 * Owns the loaded device library and the WatchedSource wrapped around it, through which listing
 * and switching calls pass. load must succeed before list or source is used, since both
 * dereference the wrapper. A standard exception from loading or listing comes back as text in the
 * listing's failure.
 */
#include "switchinglibrary.h"

#include "devicesource.h"
#include "startupmessages.h"
#include "watchedsource.h"

SwitchingLibrary::SwitchingLibrary(Load load, CallWatch &watch, const Clock &clock)
    : m_load(std::move(load)), m_watch(watch), m_clock(clock)
{
}

SwitchingLibrary::~SwitchingLibrary() = default;

LibraryListing SwitchingLibrary::load()
{
    LibraryListing listing;
    try {
        m_source = m_load();
        m_watched = std::make_unique<WatchedSource>(*m_source, m_watch, m_clock);
        listing.devices = m_watched->readDevices();
    } catch (const std::exception &error) {
        // The wrapper was built on *m_source, so it goes first.
        m_watched.reset();
        m_source.reset();
        listing.failure = startupErrorText(error);
        return listing;
    }
    m_devices = listing.devices;
    listing.problems = m_watched->takeProblems();
    return listing;
}

LibraryListing SwitchingLibrary::list()
{
    LibraryListing listing;
    try {
        // If this throws, the returned listing has no devices, while devices() still gives the
        // earlier ones.
        listing.devices = m_watched->readDevices();
        m_devices = listing.devices;
    } catch (const std::exception &error) {
        listing.failure = startupErrorText(error);
    }
    return listing;
}

void SwitchingLibrary::unload()
{
    m_watched.reset();
    m_source.reset();
}

DeviceSource &SwitchingLibrary::source()
{
    return *m_watched;
}

std::optional<QString> SwitchingLibrary::heldTicks(qint64 fromSecond, qint64 toSecond) const
{
    // Before a load or after unload there is no wrapper to ask, so no cause is given.
    return m_watched ? m_watched->heldTicks(fromSecond, toSecond) : std::nullopt;
}
