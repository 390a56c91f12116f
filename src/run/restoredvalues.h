#pragma once

#include "channelvalues.h"
#include "storedkeys.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class SettingsStore;
struct ChannelPlan;

struct RestoredValues
{
    ChannelValues values;
    // The device name as stored, whether or not it names a listed device.
    QString storedDevice;
    // The schedule keys whose stored texts were refused; their values are the defaults.
    QList<KeyRefusal> refusedKeys;
    // Where each key was set: the store's location.
    std::array<QString, kScheduleKeys.size()> keyOrigins;
};

// Both channels' values as the store holds them, taken as the window takes them: the entry of
// the stored device among deviceNames, the minute text, and the duration held to its slider's
// range.
std::array<RestoredValues, 2> restoredValues(const SettingsStore &store,
                                             const QStringList &deviceNames);

// A channel's values in force, taken again as entries of deviceNames: what a reload keeps
// when the file cannot be read.
RestoredValues keptValues(int channel, const ChannelPlan &plan, const QStringList &deviceNames);

// The line for each refused key, at start or at a reload.
QStringList keyRefusalLines(const SettingsStore &store, int channel,
                            const QList<KeyRefusal> &refused, bool atStart);

// The line for a start on a file that could not be read; none when it was read. What stands
// before the fault is restored, as QSettings read it (a file cut off by a crash keeps most of its
// values), and the rest are the defaults.
std::optional<QString> unreadableAtStart(const SettingsStore &store);
