#pragma once

#include "schedulekeys.h"

#include <QList>
#include <QString>

#include <optional>

class SettingsStore;

// A schedule key whose stored text was refused: where it stands and why.
struct KeyRefusal
{
    ScheduleKey key;
    QString text;
    QString reason;
    std::optional<int> line; // in the settings file, where the store is one
};

// A channel's schedule keys as the store holds them. A refused key is left at its default, and
// told in refused.
struct StoredKeys
{
    ScheduleKeys keys;
    QList<KeyRefusal> refused;
};

// channel: 0 for channel 1, 1 for channel 2.
StoredKeys readStoredKeys(const SettingsStore &store, int channel);
