#include "trustedcode.h"

#include "commontexts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <memory>
#include <vector>

namespace common {

namespace {

std::string userName(uid_t uid)
{
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_name;
    return std::to_string(uid);
}

std::string groupName(gid_t gid)
{
    std::vector<char> buffer(4096);
    group entry{};
    group *found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

// "filen /x" or "mappen /x"
std::string what(const struct stat &info, const std::string &path)
{
    if (S_ISLNK(info.st_mode))
        return texts::symbolicLink(path);
    return S_ISDIR(info.st_mode) ? texts::folder(path) : texts::file(path);
}

// Root's files, and this user's own, are trusted; anyone else's could be changed by them.
std::string ownerProblem(const struct stat &info, const std::string &path)
{
    const uid_t self = ::geteuid();
    if (info.st_uid == 0 || info.st_uid == self)
        return {};
    return texts::ownedBy(what(info, path), userName(info.st_uid), S_ISLNK(info.st_mode),
                          userName(self), path);
}

std::string modeProblem(const struct stat &info, const std::string &path)
{
    const bool folder = S_ISDIR(info.st_mode);
    // In a sticky folder only an entry's owner may replace it.
    if (folder && (info.st_mode & S_ISVTX))
        return {};
    const bool others = info.st_mode & S_IWOTH;
    const bool group = info.st_mode & S_IWGRP;
    if (!others && !group)
        return {};
    const std::string who = others ? texts::allUsers() : texts::userGroup(groupName(info.st_gid));
    const std::string fix = others && group ? "go-w" : others ? "o-w" : "g-w";
    return texts::writableBy(what(info, path), who, fix, path);
}

std::string problemOf(const std::string &path, bool followLinks)
{
    struct stat info = {};
    const int result = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0)
        return texts::cannotExamine(path, std::strerror(errno));
    if (std::string owner = ownerProblem(info, path); !owner.empty())
        return owner;
    // A link's own mode means nothing; what it points to is looked at on the resolved way.
    if (S_ISLNK(info.st_mode))
        return {};
    return modeProblem(info, path);
}

// The file, then each folder above it up to the root, each as the path names it: "/a/b/c",
// "/a/b", "/a", "/". A link met on the way is looked at itself, not followed.
std::string wayProblem(const std::string &path, bool followLinks)
{
    std::string at = path;
    for (;;) {
        if (std::string problem = problemOf(at.empty() ? "/" : at, followLinks); !problem.empty())
            return problem;
        if (at.empty() || at == "/")
            return {};
        at.erase(at.find_last_of('/'));
    }
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string untrustedCodeReason(const std::string &path)
{
    std::string given = withoutTrailingSlashes(path);
    if (given.empty() || given.front() != '/') {
        std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
        if (!here)
            return texts::workingDirectoryUnknown(path);
        given = withoutTrailingSlashes(std::string(here.get()) + "/" + given);
    }
    // Someone who may change the way as given can point it elsewhere.
    if (std::string problem = wayProblem(given, false); !problem.empty())
        return problem;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(given.c_str(), nullptr),
                                                         &std::free);
    if (!resolved)
        return texts::cannotFollow(given, std::strerror(errno));
    // Someone who may change the file it leads to, or a folder on that way, can change the code.
    return wayProblem(resolved.get(), true);
}

} // namespace common
