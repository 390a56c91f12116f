#pragma once

#include <string>

// Every text of the Home Assistant plugin that a user sees, in Swedish as the program writes
// it. The plugin has no Qt, so no tr(): the texts stand here, in one place, for a translation
// to start from.
namespace homeassistant::texts {

// What the link's lines begin with.
std::string linkLabel();
// readableByOthers: why the file may be read by others, as the devices file reading gives it.
std::string passwordReadable(const std::string &readableByOthers);
std::string sectionMissing();
// value: quoted, as the devices file reading quotes it.
std::string notATopic(const std::string &key, const std::string &value);
std::string notAName(const std::string &value, std::size_t longest);
std::string notTrueOrFalse(const std::string &key, const std::string &value);

} // namespace homeassistant::texts
