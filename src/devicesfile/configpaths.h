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

// A path from the devices file: "~/" (on Windows also "~\\") is the home folder, and a relative
// path is taken from the file's folder.
std::string resolvedPath(const std::string &value, const std::string &folder);

// Whether a path names its file without a folder to start from: "/..." on Linux; on Windows a
// drive ("C:\...", "C:/..."), a share ("\\server\...") or the root of the current drive.
bool isAbsolutePath(const std::string &path);

// '/'; on Windows also '\\'.
bool isSeparator(char c);

// $HOME; on Windows %USERPROFILE%. Empty when unset.
std::string homeFolder();

} // namespace devicesfile
