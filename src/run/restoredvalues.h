#pragma once

#include "channelvalues.h"

#include <QString>
#include <QStringList>

#include <array>

class SettingsStore;

struct RestoredValues
{
    ChannelValues values;
    // The device name as stored, whether or not it names a listed device.
    QString storedDevice;
};

// Both channels' values as the store holds them, taken as the window takes them: the entry of
// the stored device among deviceNames, the minute text, and the duration held to its slider's
// range.
std::array<RestoredValues, 2> restoredValues(const SettingsStore &store,
                                             const QStringList &deviceNames);
