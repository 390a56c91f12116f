/* Loaded into the programs that the benchmark measures on the broker (LD_PRELOAD): stamps each
 * write of an MQTT PUBLISH with the ON payload on the real-time clock just before the kernel is
 * asked to send it, and appends the stamps, in nanoseconds since the epoch, one a line, to the
 * file named by BRISOLVA_BENCH_LEAVES when the process ends. Nothing is written while it runs,
 * so that the switching thread does nothing more than read the clock. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum
{
    kMaxStamps = 4096
};

static long long stamps[kMaxStamps];
static atomic_int stampCount;
static ssize_t (*realWrite)(int, const void *, size_t);
static ssize_t (*realSend)(int, const void *, size_t, int);

/* The object pointer dlsym() gives, as the function pointer it stands for (POSIX's own idiom). */
static void resolveNext(void *function, const char *name)
{
    void *const address = dlsym(RTLD_NEXT, name);
    memcpy(function, &address, sizeof address);
}

static int isOnPublish(const void *buffer, size_t count)
{
    const unsigned char *bytes = buffer;
    /* A PUBLISH of a short topic: its first byte, one byte of length, and the payload at the end.
     */
    return count >= 4 && count < 128 && (bytes[0] >> 4) == 3 && bytes[1] == count - 2 &&
           memcmp(bytes + count - 2, "ON", 2) == 0;
}

static void stamp(const void *buffer, size_t count)
{
    if (!isOnPublish(buffer, count))
        return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int at = atomic_fetch_add(&stampCount, 1);
    if (at < kMaxStamps)
        stamps[at] = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

ssize_t write(int fd, const void *buffer, size_t count)
{
    if (!realWrite)
        resolveNext(&realWrite, "write");
    stamp(buffer, count);
    return realWrite(fd, buffer, count);
}

ssize_t send(int fd, const void *buffer, size_t count, int flags)
{
    if (!realSend)
        resolveNext(&realSend, "send");
    stamp(buffer, count);
    return realSend(fd, buffer, count, flags);
}

__attribute__((constructor)) static void resolve(void)
{
    resolveNext(&realWrite, "write");
    resolveNext(&realSend, "send");
}

__attribute__((destructor)) static void save(void)
{
    const char *path = getenv("BRISOLVA_BENCH_LEAVES");
    if (!path || !realWrite)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    int count = atomic_load(&stampCount);
    if (count > kMaxStamps)
        count = kMaxStamps;
    char line[32];
    for (int i = 0; i < count; ++i) {
        const int length = snprintf(line, sizeof line, "%lld\n", stamps[i]);
        realWrite(fd, line, (size_t)length);
    }
    close(fd);
}
