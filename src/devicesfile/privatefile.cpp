#include "privatefile.h"

#include "fileread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace devicesfile {
namespace {

// A path as it can be pasted into a shell.
std::string shellWord(const std::string &path)
{
    const bool plain = std::ranges::all_of(path, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+,:@%", c);
    });
    if (plain)
        return path;
    std::string word = "'";
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

} // namespace

std::string OpenedFile::failure() const
{
    return error ? std::string("kan inte läsas: ") + std::strerror(error) : "är ingen vanlig fil";
}

OpenedFile openRegularFile(const std::string &path)
{
    OpenedFile opened;
    const int descriptor = openForReading(path);
    if (descriptor < 0) {
        opened.error = errno;
        return opened;
    }
    opened.stream.reset(fdopen(descriptor, "r"));
    if (!opened.stream) {
        opened.error = errno;
        close(descriptor);
        return opened;
    }
    struct stat info = {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        opened.stream.reset();
        return opened;
    }
    opened.mode = info.st_mode;
    return opened;
}

bool readableByOthers(mode_t mode)
{
    return othersMayRead(mode);
}

std::string readableByOthersText(const std::string &path, mode_t mode)
{
    char permissions[8];
    std::snprintf(permissions, sizeof permissions, "%04o", unsigned(mode & 07777));
    return "kan läsas av andra användare (rättigheter " + std::string(permissions) +
           ") och används därför inte. Gör den privat: chmod 600 " + shellWord(path);
}

std::optional<std::string> readPasswordFile(const std::string &path, int line, Problems &problems)
{
    const std::string label = "lösenordsfilen " + path + " ";
    const OpenedFile file = openRegularFile(path);
    if (!file.stream) {
        problems.add(line, label + file.failure());
        return std::nullopt;
    }
    if (readableByOthers(file.mode)) {
        problems.add(line, label + readableByOthersText(path, file.mode));
        return std::nullopt;
    }
    char *text = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = readLine(&text, &capacity, file.stream.get());
    std::string password = length > 0 ? std::string(text, std::size_t(length)) : std::string();
    std::free(text);
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    if (password.empty()) {
        problems.add(line, label + "är tom");
        return std::nullopt;
    }
    return password;
}

} // namespace devicesfile
