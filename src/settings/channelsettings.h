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

// device: the selected entry's text, or none when no entry is selected; the stored device is
// then left as it is, so that a device missing for one run is selected again when it returns.
void writeChannel(SettingsStore &store, int channel, const std::optional<QString> &device,
                  const QString &minutes, int seconds);

// The slider value for a stored "Seconds" text. A text that is not a whole number gives the
// default, and a number outside the slider's range the nearest end of it: a hand-edited file
// must not keep the program from starting.
int restoredSeconds(const QString &text, int lowest, int highest);
