#include "headlessrunner.h"

#include "channelinfo.h"
#include "channelsettings.h"
#include "devicelibrary.h"
#include "restoredchannel.h"
#include "settingsstore.h"
#include "switchinglog.h"

#include <memory>

HeadlessRunner::HeadlessRunner(DeviceLibrary &devices, const Clock &clock, QString settingsFile,
                               QObject *parent)
    : QObject(parent), m_devices(devices), m_settingsFile(std::move(settingsFile)),
      m_schedule(devices, clock)
{
}

void HeadlessRunner::start()
{
    for (const DeviceEntry &device : m_devices.readDevices()) {
        m_deviceIds.append(device.id);
        m_deviceNames.append(device.name);
    }
    restore();
    m_schedule.start();
}

void HeadlessRunner::reload()
{
    const QString file = restore();
    qCInfo(lcSwitching).noquote()
        << QStringLiteral("Inställningarna lästes om från %1; de gäller från nästa tillslag")
               .arg(file);
}

void HeadlessRunner::stop()
{
    m_schedule.stop();
    m_schedule.switchOffAll();
}

QString HeadlessRunner::restore()
{
    // A store of its own each time: QSettings would otherwise answer from what it read before.
    const auto settings = m_settingsFile.isEmpty()
                              ? std::make_unique<SettingsStore>()
                              : std::make_unique<SettingsStore>(m_settingsFile);
    for (int index = 0; index < Schedule::kChannels; ++index) {
        const ChannelInfo &info = kChannelInfo.at(index);
        const RestoredChannel restored =
            restoreChannel(readChannel(*settings, index), m_deviceNames, info.lowestDuration,
                           info.highestDuration);
        Channel &channel = m_schedule.channel(index);
        if (restored.entry >= 0)
            channel.setSelectedDevice(m_deviceIds.at(restored.entry),
                                      m_deviceNames.at(restored.entry));
        else
            channel.setSelectedDevice(std::nullopt);
        channel.setMinuteText(restored.minutes);
        channel.setDuration(restored.seconds);
    }
    return settings->location();
}
