/*
 * The files the devices file is or names. Each is checked on the descriptor it is read from, so
 * that what is checked is what is read; one that holds a password is refused, as ssh refuses a
 * key, when others can read it.
 */
#pragma once

#include "problems.h"

#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace devicesfile {

using FileStream = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// A regular file open for reading, or why it is not.
struct OpenedFile
{
    FileStream stream{nullptr, &std::fclose};
    mode_t mode = 0;
    int error = 0; // errno of a failed open; 0 with no stream: not a regular file

    // "kan inte läsas: REASON" or "är ingen vanlig fil".
    std::string failure() const;
};

OpenedFile openRegularFile(const std::string &path);

bool readableByOthers(mode_t mode);

// "kan läsas av andra användare (rättigheter 0644) och används därför inte. Gör den privat:
// chmod 600 PATH", the path written as it can be pasted into a shell.
std::string readableByOthersText(const std::string &path, mode_t mode);

// The first line of a password file; nothing, with the problem told on line, when there is none
// to use.
std::optional<std::string> readPasswordFile(const std::string &path, int line, Problems &problems);

} // namespace devicesfile
