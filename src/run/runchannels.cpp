/*
 * Holds each channel's values together with the device list that their entries index, and passes
 * every change on as a setting that carries the device itself. Since entries are positions in the
 * list, setDevices() must be followed by restore() or set() for each channel: until then an old
 * entry may point at another device, or past the end.
 */
#include "runchannels.h"

#include "channelsettings.h"
#include "channeltexts.h"
#include "clock.h"
#include "nextswitching.h"
#include "restoredvalues.h"
#include "settingsstore.h"

RunChannels::RunChannels(const Clock &clock, Apply apply)
    : m_clock(clock), m_apply(std::move(apply))
{
}

void RunChannels::setDevices(const QList<DeviceEntry> &devices)
{
    m_devices = devices;
    m_deviceNames.clear();
    for (const DeviceEntry &device : m_devices)
        m_deviceNames << device.name;
}

void RunChannels::set(int channel, const ChannelValues &values)
{
    m_channels.at(channel).values = values;
    // The setting starts without a device, and a negative entry leaves it so.
    ChannelSetting setting{std::nullopt, values.minutes, values.seconds, values.keys};
    if (values.entry >= 0)
        setting.device = m_devices.at(values.entry);
    m_apply(channel, setting);
}

void RunChannels::restore(int channel, const RestoredValues &restored)
{
    Held &run = m_channels.at(channel);
    run.storedDevice = restored.storedDevice;
    run.deviceChanged = false;
    run.keyOrigins = restored.keyOrigins;
    set(channel, restored.values);
}

ChannelPlan RunChannels::plan(int channel, std::optional<qint64> fromMs) const
{
    const Held &run = m_channels.at(channel);
    ChannelPlan plan;
    plan.channel = ChannelTexts::caption(channel);
    // The stored name is told only while nothing is selected and the user has not picked
    // otherwise; a deliberate choice of no device thus leaves both empty.
    if (run.values.entry >= 0)
        plan.device = m_devices.at(run.values.entry);
    else if (!run.deviceChanged)
        plan.storedDevice = run.storedDevice;
    plan.minutes = run.values.minutes;
    plan.seconds = run.values.seconds;
    plan.keys = run.values.keys;
    plan.keyOrigins = run.keyOrigins;
    const qint64 from = fromMs.value_or(m_clock.msecsSinceEpoch());
    // Without a coming switching, plan.next stays empty.
    if (const std::optional<qint64> next =
            nextSwitchingSecond(plan.minutes, plan.keys, from, m_clock))
        plan.next = m_clock.localAt(*next * 1000);
    return plan;
}

void RunChannels::writeTo(SettingsStore &store) const
{
    for (int index = 0; index < kChannels; ++index) {
        const Held &run = m_channels.at(index);
        // No entry gives nullopt here, and deviceChanged goes along so that storedDevice() can
        // tell a missing device from a choice.
        const std::optional<QString> selected =
            run.values.entry >= 0 ? std::optional(m_deviceNames.at(run.values.entry))
                                  : std::nullopt;
        writeChannel(store, index, storedDevice(selected, run.deviceChanged), run.values.minutes,
                     run.values.seconds);
    }
}
