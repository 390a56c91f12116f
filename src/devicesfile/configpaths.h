/*
 * Where the devices file is looked for, and how a path written in it is taken.
 */
#pragma once

#include <string>

namespace devicesfile {

// $XDG_CONFIG_HOME/Brisolva/devices.ini, else under $HOME/.config; empty when neither is set.
// On Windows %APPDATA%\Brisolva\devices.ini.
std::string devicesFilePath();

// The folder that holds the file at path; "." for a bare name.
std::string folderOf(const std::string &path);

// A path from the devices file: "~/" is the home folder, and a relative path is taken from the
// file's folder.
std::string resolvedPath(const std::string &value, const std::string &folder);

} // namespace devicesfile
