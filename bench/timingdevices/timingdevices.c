/*
 * A device library for the benchmark: it notes the wall-clock time (CLOCK_REALTIME) of every
 * switching call, so that the benchmark can tell when a command would have left for a device.
 *
 * BRISOLVA_BENCH_DEVICES sets how many devices it lists (default 4, at most 32767). Device n
 * (1-based) has id 100000 + n and the name "Enhet nnnnn". A benchmark in the same process reads
 * the calls back with timingCallCount() and timingCallAt(). A benchmark that starts the program
 * sets BRISOLVA_BENCH_LOG to a file instead; the count call, the name of the last device and every
 * switching are appended to it as "<what> <id> <ns since the epoch>".
 *
 * The program calls it from its switching thread while the benchmark reads the calls from its
 * own, and a reference channel in the benchmark calls it from there too: the record is locked.
 */
#include "TellUsbD101.h"

#include <pthread.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_DEVICES 32767
#define FIRST_ID 100001
#define DEFAULT_DEVICES 4

enum call_kind
{
    CALL_ON = 1,
    CALL_OFF = 2
};

struct call
{
    int32_t kind;
    int32_t id;
    int64_t ns;
};

static int32_t device_count = -1;
static pthread_mutex_t calls_lock = PTHREAD_MUTEX_INITIALIZER;
static struct call *calls;
static size_t calls_length;
static size_t calls_capacity;

static int64_t realtime_ns(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void log_line(const char *what, int32_t id, int64_t ns)
{
    const char *path = getenv("BRISOLVA_BENCH_LOG");
    if (!path)
        return;
    FILE *log = fopen(path, "a");
    if (!log)
        return;
    fprintf(log, "%s %d %lld\n", what, (int)id, (long long)ns);
    fclose(log);
}

/* The callers take the time first thing, so that neither this nor the log is counted in it. */
static void record(int32_t kind, int32_t id, int64_t ns)
{
    pthread_mutex_lock(&calls_lock);
    if (calls_length == calls_capacity) {
        const size_t grown_capacity = calls_capacity ? calls_capacity * 2 : 256;
        struct call *grown = realloc(calls, grown_capacity * sizeof *calls);
        if (!grown)
            abort();
        calls = grown;
        calls_capacity = grown_capacity;
    }
    calls[calls_length].kind = kind;
    calls[calls_length].id = id;
    calls[calls_length].ns = ns;
    ++calls_length;
    pthread_mutex_unlock(&calls_lock);
    log_line(kind == CALL_ON ? "on" : "off", id, ns);
}

static int32_t configured_count(void)
{
    if (device_count < 0) {
        const char *text = getenv("BRISOLVA_BENCH_DEVICES");
        const long count = text ? strtol(text, NULL, 10) : DEFAULT_DEVICES;
        device_count = count < 0 ? 0 : count > MAX_DEVICES ? MAX_DEVICES : (int32_t)count;
    }
    return device_count;
}

static int known(int32_t id)
{
    return id >= FIRST_ID && id < FIRST_ID + configured_count();
}

TELLUSB_EXPORT size_t timingCallCount(void)
{
    pthread_mutex_lock(&calls_lock);
    const size_t length = calls_length;
    pthread_mutex_unlock(&calls_lock);
    return length;
}

/* kind: 1 for on, 2 for off. Returns 0 for an index past the end. */
TELLUSB_EXPORT int timingCallAt(size_t index, int32_t *kind, int32_t *id, int64_t *ns)
{
    pthread_mutex_lock(&calls_lock);
    const int found = index < calls_length;
    if (found) {
        *kind = calls[index].kind;
        *id = calls[index].id;
        *ns = calls[index].ns;
    }
    pthread_mutex_unlock(&calls_lock);
    return found;
}

int32_t devGetNumberOfDevices(void)
{
    const int64_t ns = realtime_ns();
    const int32_t count = configured_count();
    log_line("count", count, ns);
    return count;
}

int32_t devGetDeviceId(int32_t index)
{
    return index >= 0 && index < configured_count() ? FIRST_ID + index : 0;
}

char *devGetName(int32_t id)
{
    if (!known(id))
        return NULL;
    char name[24];
    snprintf(name, sizeof name, "Enhet %05d", (int)(id - FIRST_ID + 1));
    if (id == FIRST_ID + configured_count() - 1)
        log_line("last-name", id, realtime_ns());
    return strdup(name);
}

int32_t devTurnOn(int32_t id)
{
    const int64_t ns = realtime_ns();
    record(CALL_ON, id, ns);
    return known(id);
}

int32_t devTurnOff(int32_t id)
{
    const int64_t ns = realtime_ns();
    record(CALL_OFF, id, ns);
    return known(id);
}
