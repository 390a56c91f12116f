#include "channel.h"

#include "clock.h"
#include "devicelibrary.h"
#include "triggertest.h"

Channel::Channel(const DeviceLibrary &devices, const Clock &clock, QObject *parent)
    : QObject(parent), m_devices(devices), m_clock(clock)
{
}

QString Channel::statusText() const
{
    return m_state == ChannelState::Idle ? QStringLiteral("AV") : QString::number(m_count);
}

void Channel::runTickStep()
{
    switch (m_state) {
    case ChannelState::Idle:
        if (triggerMatches(m_minuteText, m_clock.now().time()))
            switchOn();
        return;
    case ChannelState::Counting:
        if (--m_count == 0)
            m_state = ChannelState::Expired;
        emit statusChanged();
        return;
    case ChannelState::Expired:
        switchOff();
        return;
    }
}

void Channel::switchOn()
{
    // A negative count would never reach 0 and leave the device on for good.
    m_count = qMax(m_duration, 0);
    m_state = m_count > 0 ? ChannelState::Counting : ChannelState::Expired;
    // With no entry selected there is no device to call; the count still runs.
    m_deviceOn = m_selectedDevice;
    if (m_deviceOn)
        m_devices.turnOn(*m_deviceOn);
    emit statusChanged();
}

void Channel::switchOff()
{
    if (m_state == ChannelState::Idle)
        return;
    // Off goes to the device that was switched on, whatever is selected now: a selection changed
    // while counting must not leave a device on.
    if (m_deviceOn)
        m_devices.turnOff(*m_deviceOn);
    m_deviceOn.reset();
    m_state = ChannelState::Idle;
    emit statusChanged();
}
