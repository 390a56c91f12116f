// A planted library: adds its file name as a line to the file named by PLANTED_MARKER when it
// is loaded.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void leave_marker(void)
{
    const char *marker = getenv("PLANTED_MARKER");
    if (!marker)
        return;
    const int fd = open(marker, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    static const char line[] = PLANTED_NAME "\n";
    const ssize_t written = write(fd, line, strlen(line));
    (void)written;
    close(fd);
}

// Symbols for the version nodes of the real library, so that the loader accepts the look-alike.
void planted_qt6(void) {}
void planted_qt64(void) {}
void planted_qt6_private(void) {}
