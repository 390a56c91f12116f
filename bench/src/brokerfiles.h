#pragma once

#include "programsettings.h"

#include <QByteArray>
#include <QString>

// What a program needs to switch a device on the benchmark's broker: a devices file with the
// broker and one command_topic device, and settings that select that device for channel 1.

inline constexpr char kBrokerDeviceName[] = "Pump";
inline constexpr char kBrokerOnPayload[] = "ON";

// Writes $configHome/Brisolva/devices.ini. Throws std::runtime_error.
void writeBrokerDevicesFile(const QString &configHome, quint16 port, const QByteArray &clientId,
                            const QByteArray &commandTopic);

// Both channels at the minute, the device on channel 1, on for onSeconds.
StoredChannels brokerChannels(int minute, int onSeconds);

// TZ for a local time lagSeconds (0 to 59) behind the wall clock, with no daylight saving time:
// the program's second 00 then falls lagSeconds into a minute of the wall clock.
QString laggingTimeZone(int lagSeconds);
