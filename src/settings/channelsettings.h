#pragma once

#include <QString>

#include <optional>

class SettingsStore;

// The three stored texts of one channel, as read at start.
struct StoredChannel
{
    QString device;
    QString minutes;
    QString seconds;
};

// channel: 0 for channel 1, 1 for channel 2.
StoredChannel readChannel(const SettingsStore &store, int channel);

// device: the text to store, or none to leave the stored device as it is (see storedDevice).
void writeChannel(SettingsStore &store, int channel, const std::optional<QString> &device,
                  const QString &minutes, int seconds);

// The slider value for a stored "Seconds" text. A text that is not a whole number gives the
// default, and a number outside the slider's range the nearest end of it: a hand-edited file
// must not keep the program from starting.
int restoredSeconds(const QString &text, int lowest, int highest);

// What to store as a channel's device: the selected entry's name. With none selected, an empty
// name once the user has changed the device field in this run (the user cleared it); otherwise
// nothing, so that a device missing in this run is selected again when it returns.
std::optional<QString> storedDevice(const std::optional<QString> &selectedName,
                                    bool changedThisRun);
