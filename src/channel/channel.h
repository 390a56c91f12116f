#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Clock;
class DeviceLibrary;

enum class ChannelState
{
    Idle,
    Counting,
    Expired
};

// One hourly switching schedule. On second 00 of its minute it switches its device on, counts the
// on-time down once a tick and switches the device off on the tick after the count reached 0.
// The window feeds it the controls' values and shows its status (red while Idle, green
// otherwise); it owns no widget.
class Channel : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Channel)

public:
    Channel(const DeviceLibrary &devices, const Clock &clock, QObject *parent = nullptr);

    void setMinuteText(const QString &text) { m_minuteText = text; }
    // Read at switch-on only: a running count is not changed.
    void setDuration(int seconds) { m_duration = seconds; }
    // The device list's selected entry; none when no entry is selected.
    void setSelectedDevice(std::optional<qint32> id) { m_selectedDevice = id; }

    // One tick of the channel's timer.
    void runTickStep();
    // Switches off a device that the channel has on and returns to Idle; for the program's end.
    void switchOff();

    ChannelState state() const { return m_state; }
    // "AV" while idle, otherwise the remaining count.
    QString statusText() const;
    // The device that this channel switched on and has not yet switched off.
    std::optional<qint32> deviceOn() const { return m_deviceOn; }

signals:
    void statusChanged();

private:
    void switchOn();

    const DeviceLibrary &m_devices;
    const Clock &m_clock;
    QString m_minuteText;
    int m_duration = 0;
    std::optional<qint32> m_selectedDevice;

    ChannelState m_state = ChannelState::Idle;
    int m_count = 0;
    std::optional<qint32> m_deviceOn;
};
