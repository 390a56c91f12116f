#pragma once

#include <QString>

#include <array>
#include <optional>

// One channel's stored values, as the program restores them at start.
struct StoredChannel
{
    // None leaves the key out: no device.
    std::optional<QString> device;
    QString minutes;
    QString seconds;
};

using StoredChannels = std::array<StoredChannel, 2>;

// The settings file that the program reads under a configuration folder ($XDG_CONFIG_HOME).
QString programSettingsFile(const QString &configHome);
// Replaces whatever the file held with the six values.
void writeProgramSettings(const QString &file, const StoredChannels &channels);
