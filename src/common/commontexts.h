#pragma once

#include <cstdint>
#include <string>

// Every text of src/common that a user sees, in Swedish as the program writes it. This part has
// no Qt, so no tr(): the texts stand here, in one place, for a translation to start from.
namespace common::texts {

std::string droppedLines(std::uint64_t count);

// A path checked before its code is loaded, by what it is: "filen /x", "mappen /x", or
// "den symboliska länken /x".
std::string file(const std::string &path);
std::string folder(const std::string &path);
std::string symbolicLink(const std::string &path);
// what is one of the three above; user and self are user names.
std::string ownedBy(const std::string &what, const std::string &user, bool link,
                    const std::string &self, const std::string &path);
// who is allUsers() or userGroup(); fix is chmod's argument.
std::string writableBy(const std::string &what, const std::string &who, const std::string &fix,
                       const std::string &path);
std::string allUsers();
std::string userGroup(const std::string &name);
std::string cannotExamine(const std::string &path, const std::string &reason);
std::string workingDirectoryUnknown(const std::string &path);
std::string cannotFollow(const std::string &path, const std::string &reason);

// On Windows: the accounts every user is in, as Windows names them in Swedish; what is file()
// or folder().
std::string windowsEveryone();
std::string windowsAuthenticatedUsers();
std::string windowsUsers();
std::string windowsInteractive();
std::string withoutAccessList(const std::string &what);
std::string writableByEveryAccount(const std::string &what, const std::string &account);
// An error the system has no text for.
std::string systemError(unsigned long code);

} // namespace common::texts
