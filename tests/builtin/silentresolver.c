/*
 * Preloaded into a test's child process: the lookup of one name hangs for good, as with a name
 * server that never answers; every other name is looked up as usual.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netdb.h>
#include <string.h>
#include <unistd.h>

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                struct addrinfo **result)
{
    typedef int (*Lookup)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    if (node && strcmp(node, "tyst-namnserver.test") == 0) {
        for (;;)
            pause();
    }
    Lookup next;
    /* As POSIX suggests: C has no cast from an object pointer to a function pointer. */
    *(void **)&next = dlsym(RTLD_NEXT, "getaddrinfo");
    return next(node, service, hints, result);
}
