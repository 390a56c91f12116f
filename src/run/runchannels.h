#pragma once

#include "channelsetting.h"
#include "channelvalues.h"
#include "deviceentry.h"
#include "statuslines.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class Clock;
class SettingsStore;
struct RestoredValues;

// Both channels' values as the run holds them, with the device list their entries index. Each
// change goes on to the switching thread as a setting, and applies from the next switching on.
class RunChannels
{
    Q_DISABLE_COPY_MOVE(RunChannels)

public:
    static constexpr int kChannels = 2;
    // Hands a channel's setting on; called at each change.
    using Apply = std::function<void(int channel, const ChannelSetting &setting)>;

    RunChannels(const Clock &clock, Apply apply);

    const QList<DeviceEntry> &devices() const { return m_devices; }
    const QStringList &deviceNames() const { return m_deviceNames; }
    // The entries selected from now on are entries of this list.
    void setDevices(const QList<DeviceEntry> &devices);

    const ChannelValues &values(int channel) const { return m_channels.at(channel).values; }
    void set(int channel, const ChannelValues &values);
    // Values as read from the settings: the user has changed no device since.
    void restore(int channel, const RestoredValues &restored);
    // The user picked a device in this run, so what is selected is what is saved.
    bool deviceChanged(int channel) const { return m_channels.at(channel).deviceChanged; }
    void setDeviceChanged(int channel) { m_channels.at(channel).deviceChanged = true; }

    // Where each of the channel's keys was last set, for the window (see keyNotices).
    void setKeyOrigins(int channel, const std::array<QString, kScheduleKeys.size()> &origins)
    {
        m_channels.at(channel).keyOrigins = origins;
    }
    void setKeyOrigin(int channel, ScheduleKey key, const QString &origin)
    {
        m_channels.at(channel).keyOrigins.at(int(key)) = origin;
    }

    // What the channel is set to do now.
    // fromMs: where the next switching is looked for from; none: now.
    ChannelPlan plan(int channel, std::optional<qint64> fromMs = std::nullopt) const;
    // Writes all six values to the store, without saving it.
    void writeTo(SettingsStore &store) const;

private:
    struct Held
    {
        ChannelValues values;
        // The stored device name; kept while no other device is picked, so that a device
        // missing in this run is selected again when it returns.
        QString storedDevice;
        bool deviceChanged = false;
        std::array<QString, kScheduleKeys.size()> keyOrigins;
    };

    const Clock &m_clock;
    const Apply m_apply;
    QList<DeviceEntry> m_devices;
    QStringList m_deviceNames;
    std::array<Held, kChannels> m_channels;
};
