#include "fileread.h"

#include "devicesfiletexts.h"
#include "everyaccount_win.h"

#include <cerrno>
#include <cstdlib>

#include <windows.h>

#include <aclapi.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace devicesfile {

int openForReading(const std::string &path)
{
    // Binary: the bytes as the file has them, "\r\n" included, as on Linux.
    const int descriptor = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    // A folder is refused as access denied, which would send the user after its rights.
    if (descriptor < 0 && errno == EACCES) {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            errno = EISDIR;
    }
    return descriptor;
}

ssize_t readLine(char **text, std::size_t *capacity, std::FILE *file)
{
    std::size_t length = 0;
    for (;;) {
        const int c = std::fgetc(file);
        if (c == EOF)
            break;
        if (length + 2 > *capacity) {
            const std::size_t grown = *capacity ? *capacity * 2 : 128;
            char *bigger = static_cast<char *>(std::realloc(*text, grown));
            if (!bigger) {
                errno = ENOMEM;
                return -1;
            }
            *text = bigger;
            *capacity = grown;
        }
        (*text)[length++] = char(c);
        if (c == '\n')
            break;
    }
    if (length == 0)
        return -1;
    (*text)[length] = '\0';
    return ssize_t(length);
}

// Checked on the handle it is read from, which was opened with the right to read its access list.
mode_t privacyMode(int descriptor, mode_t mode)
{
    constexpr ACCESS_MASK kReads = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;
    constexpr mode_t kOthersRead = S_IRUSR >> 3 | S_IRUSR >> 6;
    const mode_t own = mode & ~mode_t(077);
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptorOfFile = nullptr;
    const HANDLE handle = HANDLE(_get_osfhandle(descriptor));
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                        nullptr, &descriptorOfFile) != ERROR_SUCCESS)
        return own | kOthersRead;
    const bool everyoneReads = !dacl || !common::everyAccountAllowed(*dacl, kReads).empty();
    LocalFree(descriptorOfFile);
    return everyoneReads ? own | kOthersRead : own;
}

bool othersMayRead(mode_t mode)
{
    return mode & (S_IRUSR >> 3 | S_IRUSR >> 6);
}

std::string othersMayReadText(const std::string &, mode_t)
{
    return texts::readableByEveryAccount();
}

} // namespace devicesfile
