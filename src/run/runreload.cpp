/*
 * Replaces the device list and the values of a running run, then reports what changed. It takes
 * each channel's plan first, rereads the devices, gathers values from the store or from those
 * plans, and only then restores the channels one by one. A failed device listing and an unreadable
 * store are handled apart, so either can be reread without the other.
 */
#include "runreload.h"

#include "planlog.h"
#include "restoredvalues.h"
#include "runchannels.h"
#include "runtexts.h"
#include "settingsstore.h"
#include "statuslines.h"
#include "switchinglog.h"

#include <QDir>

RunReload::RunReload(RunChannels &channels, PlanLog &log) : m_channels(channels), m_log(log) {}

void RunReload::reload(const std::function<LibraryListing()> &list, const SettingsStore &store,
                       const std::function<void(int channel)> &shown,
                       const std::function<void(const QString &line)> &problem)
{
    // Before the list changes: the entries selected now are entries of the list read before.
    std::array<ChannelPlan, RunChannels::kChannels> before;
    for (int index = 0; index < RunChannels::kChannels; ++index)
        before.at(index) = m_channels.plan(index);
    const LibraryListing listing = list();
    if (listing.failure) {
        // The list read at start stays; the channels go on with it.
        qCWarning(lcSwitching).noquote() << RunTexts::devicesNotReread(*listing.failure);
    } else {
        // Compared before setDevices() below, while m_channels still has the old list.
        if (const std::optional<QString> change =
                deviceListChange(m_channels.devices(), listing.devices))
            qCInfo(lcSwitching).noquote() << *change;
        m_channels.setDevices(listing.devices);
    }

    std::array<RestoredValues, RunChannels::kChannels> restored;
    if (const std::optional<QString> unreadable = store.unreadable(true)) {
        const QString line =
            RunTexts::settingsNotReread(QDir::toNativeSeparators(store.location()), *unreadable);
        qCWarning(lcSwitching).noquote() << line;
        problem(line);
        // The old plans hold the device by name, so the values in force find their entries in the
        // new list even when its order has changed.
        for (int index = 0; index < RunChannels::kChannels; ++index)
            restored.at(index) = keptValues(index, before.at(index), m_channels.deviceNames());
    } else {
        restored = restoredValues(store, m_channels.deviceNames());
        qCInfo(lcSwitching).noquote() << RunTexts::settingsReread(store.location());
        for (int index = 0; index < RunChannels::kChannels; ++index) {
            RestoredValues &channel = restored.at(index);
            // A refused key keeps the value in force.
            for (const KeyRefusal &refused : std::as_const(channel.refusedKeys)) {
                // restoredValues() left the default for this key. The value and its origin go back
                // together, or the front end would name the settings file for a value set
                // elsewhere.
                copyScheduleKey(channel.values.keys, before.at(index).keys, refused.key);
                channel.keyOrigins.at(int(refused.key)) =
                    before.at(index).keyOrigins.at(int(refused.key));
            }
            for (const QString &line : keyRefusalLines(store, index, channel.refusedKeys, false)) {
                qCWarning(lcSwitching).noquote() << line;
                problem(line);
            }
        }
    }
    for (int index = 0; index < RunChannels::kChannels; ++index) {
        m_channels.restore(index, restored.at(index));
        // The new plan is read after restore(), so the difference is between what was in force and
        // what is now.
        if (const std::optional<QString> change =
                planChange(before.at(index), m_channels.plan(index)))
            qCInfo(lcSwitching).noquote() << *change;
        m_log.tell(index);
        // Comes last for each channel, when its values are in place and its plan is logged.
        shown(index);
    }
}
