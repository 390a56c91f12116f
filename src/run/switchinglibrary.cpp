#include "switchinglibrary.h"

#include "devicesource.h"
#include "startupmessages.h"

SwitchingLibrary::SwitchingLibrary(Load load) : m_load(std::move(load)) {}

SwitchingLibrary::~SwitchingLibrary() = default;

LibraryListing SwitchingLibrary::load()
{
    LibraryListing listing;
    try {
        m_source = m_load();
        listing.devices = m_source->readDevices();
    } catch (const std::exception &error) {
        m_source.reset();
        listing.failure = startupErrorText(error);
        return listing;
    }
    m_devices = listing.devices;
    listing.problems = m_source->takeProblems();
    return listing;
}

LibraryListing SwitchingLibrary::list()
{
    LibraryListing listing;
    try {
        listing.devices = m_source->readDevices();
        m_devices = listing.devices;
    } catch (const std::exception &error) {
        listing.failure = startupErrorText(error);
    }
    return listing;
}

void SwitchingLibrary::unload()
{
    m_source.reset();
}
