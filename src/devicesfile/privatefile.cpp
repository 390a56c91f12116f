#include "privatefile.h"

#include "devicesfiletexts.h"
#include "fileread.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace devicesfile {
std::string OpenedFile::failure() const
{
    return error ? texts::cannotRead(std::strerror(error)) : texts::notARegularFile();
}

OpenedFile openRegularFile(const std::string &path)
{
    OpenedFile opened;
    const int descriptor = openForReading(path);
    if (descriptor < 0) {
        // Windows opens no folder as a file; Linux opens it, and its mode tells.
        opened.error = errno == EISDIR ? 0 : errno;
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
    opened.mode = privacyMode(descriptor, info.st_mode);
    return opened;
}

bool readableByOthers(mode_t mode)
{
    return othersMayRead(mode);
}

std::string readableByOthersText(const std::string &path, mode_t mode)
{
    return othersMayReadText(path, mode);
}

std::optional<std::string> readPasswordFile(const std::string &path, int line, Problems &problems)
{
    const OpenedFile file = openRegularFile(path);
    if (!file.stream) {
        problems.add(line, texts::passwordFile(path, file.failure()));
        return std::nullopt;
    }
    if (readableByOthers(file.mode)) {
        problems.add(line, texts::passwordFile(path, readableByOthersText(path, file.mode)));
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
        problems.add(line, texts::passwordFile(path, texts::isEmpty()));
        return std::nullopt;
    }
    return password;
}

} // namespace devicesfile
