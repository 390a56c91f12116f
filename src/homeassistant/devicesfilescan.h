/*
 * Whether the devices file asks for Home Assistant at all, found without loading anything: the
 * plugin that reads the file properly, and libmosquitto with it, is loaded only when it does.
 */
#pragma once

#include <QString>

// The devices file by the device library's rule (src/devicesfile/configpaths.h): on Linux
// $XDG_CONFIG_HOME/Brisolva/devices.ini, or ~/.config/Brisolva/devices.ini when XDG_CONFIG_HOME
// is unset or not an absolute path, empty when HOME is not set either; on Windows
// %APPDATA%\Brisolva\devices.ini.
QString devicesFilePath();

// Whether a line of the file is the header "[homeassistant]" as inih reads headers: after
// leading blanks, up to the "]", whatever follows. Reads at most the device library's limit of
// 1 MiB; a file that cannot be read asks for nothing.
bool asksForHomeAssistant(const QString &devicesFile);
