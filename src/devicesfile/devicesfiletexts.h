#pragma once

#include <cstddef>
#include <string>

// Every text of the devices file's reading that a user sees, in Swedish as the program writes
// it. This part has no Qt, so no tr(): the texts stand here, in one place, for a translation to
// start from. Values and keys come in as they are to be shown (quoted, printable).
namespace devicesfile::texts {

// A value as the file has it, within quotes.
std::string quoted(const std::string &printable);
std::string mebibytes(std::size_t count);
std::string bytes(std::size_t count);

// The file as a whole: none of its devices is listed, for the problem given or those below.
std::string nothingListed(const std::string &problem);
std::string fileTooLarge(const std::string &size);
std::string outOfMemory();
std::string linesToMend();
// One line.
std::string notIniLine();
std::string lineTooLong(std::size_t longest);
std::string lineWithNul();

// A section's settings; section is its label ("[broker]").
std::string unknownSetting(const std::string &key, const std::string &section);
std::string settingTwice(const std::string &key, int firstLine, const std::string &section);

// A file a setting names: why it cannot be used.
std::string cannotRead(const std::string &reason);
std::string notARegularFile();
// permissions in octal ("0644"); path as the shell takes it.
std::string readableByOthers(const std::string &permissions, const std::string &path);
// On Windows, where an access list gives every user of the computer the right to read.
std::string readableByEveryAccount();
std::string isEmpty();
// problem is one of those above.
std::string passwordFile(const std::string &path, const std::string &problem);
std::string cafile(const std::string &path, const std::string &problem);

// [broker].
std::string brokerValueEmpty(const std::string &key);
std::string clientIdNotUtf8();
std::string passwordGivenTwice();
std::string needsUsername(const std::string &key);
std::string badPort(const std::string &value);
std::string badExitWait(const std::string &value, int longest);

} // namespace devicesfile::texts
