/*
 * Opens and reads files with plain POSIX calls and judges their privacy by the mode bits alone.
 * The text for a refused file carries a chmod command, which is why paths are quoted for the shell
 * here.
 */
#include "fileread.h"

#include "devicesfiletexts.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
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
    // Nothing can be escaped within single quotes, so a quote in the path closes the word, adds \'
    // and opens it again: it's becomes 'it'\''s'.
    for (const char c : path)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

} // namespace

int openForReading(const std::string &path)
{
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

ssize_t readLine(char **text, std::size_t *capacity, std::FILE *file)
{
    return getline(text, capacity, file);
}

mode_t privacyMode(int, mode_t mode)
{
    return mode;
}

bool othersMayRead(mode_t mode)
{
    return mode & (S_IRGRP | S_IROTH);
}

std::string othersMayReadText(const std::string &path, mode_t mode)
{
    char permissions[8];
    // The mask drops the file type bits: 0100644 is shown as 0644.
    std::snprintf(permissions, sizeof permissions, "%04o", unsigned(mode & 07777));
    return texts::readableByOthers(permissions, shellWord(path));
}

} // namespace devicesfile
