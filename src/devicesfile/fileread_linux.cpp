#include "fileread.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace devicesfile {

int openForReading(const std::string &path)
{
    return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

ssize_t readLine(char **text, std::size_t *capacity, std::FILE *file)
{
    return getline(text, capacity, file);
}

bool othersMayRead(mode_t mode)
{
    return mode & (S_IRGRP | S_IROTH);
}

} // namespace devicesfile
