#include "fileread.h"

#include <cerrno>
#include <cstdlib>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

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

bool othersMayRead(mode_t)
{
    return false;
}

} // namespace devicesfile
