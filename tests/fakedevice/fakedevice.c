/*
 * A device library for the tests. A test in the same process sets the devices with
 * fakeSetDevices() and reads back every call in order with fakeCalls(). A test that starts the
 * program sets BRISOLVA_FAKE_DEVICES ("7=Pump;3=Fläkt") and BRISOLVA_FAKE_LOG (a file that each
 * call is appended to) instead. fakeSetProblems() sets what the optional devTakeProblems() hands
 * over next, and fakeSetFailsafeOff() what the optional devGetFailsafeOff() says of an id (not
 * logged as a call); built with FAKE_WITHOUT_TAKE_PROBLEMS the library exports neither.
 *
 * Behaviours of a library that blocks, for a program started by a test: BRISOLVA_FAKE_ON_BLOCK
 * and BRISOLVA_FAKE_OFF_BLOCK ("3:30000") have devTurnOn and devTurnOff for that id return only
 * after that many milliseconds, or never for -1, once the call is in the log;
 * BRISOLVA_FAKE_UNLOAD_MS has the library's end at the process's exit take that long, logged as
 * "unload" when it begins: registered at the first call, as the destructor of a C++ library's
 * static object made then would be.
 */
#include "TellUsbD101.h"
#include "fakename.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_FAKE_DEVICES 40000

static int32_t reported_count;
static int32_t device_count;
static int32_t *ids;
static char **names;
static char *calls;
static size_t calls_length;
static int configured;
static char *problems;
static int32_t failsafe_count;
static int32_t failsafe_ids[16];
static int32_t failsafe_seconds[16];

static void clear_devices(void)
{
    for (int32_t i = 0; i < device_count; ++i)
        free(names[i]);
    free(names);
    free(ids);
    names = NULL;
    ids = NULL;
    device_count = 0;
    reported_count = 0;
    failsafe_count = 0;
}

static void log_call(const char *format, ...)
{
    char line[64];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);

    const size_t length = strlen(line);
    char *grown = realloc(calls, calls_length + length + 2);
    if (!grown)
        abort();
    calls = grown;
    memcpy(calls + calls_length, line, length);
    calls_length += length;
    calls[calls_length++] = '\n';
    calls[calls_length] = '\0';

    const char *log_path = getenv("BRISOLVA_FAKE_LOG");
    if (log_path) {
        FILE *log = fopen(log_path, "a");
        if (log) {
            fprintf(log, "%s\n", line);
            fclose(log);
        }
    }
}

TELLUSB_EXPORT void fakeSetDevices(int32_t count, const int32_t *new_ids,
                                   const char *const *new_names)
{
    clear_devices();
    configured = 1;
    if (count > MAX_FAKE_DEVICES)
        abort();
    ids = calloc((size_t)(count > 0 ? count : 1), sizeof *ids);
    names = calloc((size_t)(count > 0 ? count : 1), sizeof *names);
    for (int32_t i = 0; i < count; ++i) {
        ids[i] = new_ids[i];
        names[i] = new_names[i] ? strdup(new_names[i]) : NULL;
    }
    device_count = reported_count = count > 0 ? count : 0;
}

/* What devGetNumberOfDevices says, independent of the devices set: for counts such as -1 or
 * 32768. */
TELLUSB_EXPORT void fakeSetReportedCount(int32_t count)
{
    reported_count = count;
}

TELLUSB_EXPORT const char *fakeCalls(void)
{
    return calls ? calls : "";
}

/* NULL: none. */
TELLUSB_EXPORT void fakeSetProblems(const char *text)
{
    free(problems);
    problems = text ? strdup(text) : NULL;
}

/* For one id at a time, up to 16; fakeSetDevices() clears them. */
TELLUSB_EXPORT void fakeSetFailsafeOff(int32_t id, int32_t seconds)
{
    if (failsafe_count == (int32_t)(sizeof failsafe_ids / sizeof *failsafe_ids))
        abort();
    failsafe_ids[failsafe_count] = id;
    failsafe_seconds[failsafe_count] = seconds;
    ++failsafe_count;
}

TELLUSB_EXPORT void fakeClearCalls(void)
{
    free(calls);
    calls = NULL;
    calls_length = 0;
}

static void sleep_ms(long ms)
{
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

/* As the named behaviour says for this id: returns at once, later, or never. */
static void block_as_told(const char *variable, int32_t id)
{
    const char *told = getenv(variable);
    if (!told)
        return;
    char *rest = NULL;
    const long told_id = strtol(told, &rest, 10);
    if (told_id != id || *rest != ':')
        return;
    const long ms = strtol(rest + 1, NULL, 10);
    if (ms >= 0) {
        sleep_ms(ms);
        return;
    }
    for (;;)
        sleep_ms(3600L * 1000L);
}

static void unload(void)
{
    const char *told = getenv("BRISOLVA_FAKE_UNLOAD_MS");
    if (!told)
        return;
    log_call("unload");
    sleep_ms(strtol(told, NULL, 10));
}

static void configure_from_environment(void)
{
    if (configured)
        return;
    configured = 1;
    if (getenv("BRISOLVA_FAKE_UNLOAD_MS"))
        atexit(unload);
    const char *list = fake_environment("BRISOLVA_FAKE_DEVICES");
    if (!list)
        return;
    int32_t new_ids[256];
    const char *new_names[256];
    char *copy = strdup(list);
    int32_t count = 0;
    for (char *item = strtok(copy, ";"); item && count < 256; item = strtok(NULL, ";")) {
        char *equals = strchr(item, '=');
        if (!equals)
            continue;
        *equals = '\0';
        new_ids[count] = (int32_t)strtol(item, NULL, 10);
        new_names[count] = equals + 1;
        ++count;
    }
    fakeSetDevices(count, new_ids, new_names);
    free(copy);
}

static int32_t index_of(int32_t id)
{
    for (int32_t i = 0; i < device_count; ++i) {
        if (ids[i] == id)
            return i;
    }
    return -1;
}

int32_t TELLUSB_CALL devGetNumberOfDevices(void)
{
    configure_from_environment();
    log_call("count");
    return reported_count;
}

int32_t TELLUSB_CALL devGetDeviceId(int32_t index)
{
    log_call("id %d", (int)index);
    return index >= 0 && index < device_count ? ids[index] : 0;
}

fake_name TELLUSB_CALL devGetName(int32_t id)
{
    log_call("name %d", (int)id);
    const int32_t i = index_of(id);
    return i >= 0 && names[i] ? fake_hand_over(names[i]) : NULL;
}

int32_t TELLUSB_CALL devTurnOn(int32_t id)
{
    log_call("on %d", (int)id);
    block_as_told("BRISOLVA_FAKE_ON_BLOCK", id);
    return index_of(id) >= 0;
}

#ifndef FAKE_WITHOUT_TURN_OFF
int32_t TELLUSB_CALL devTurnOff(int32_t id)
{
    log_call("off %d", (int)id);
    block_as_told("BRISOLVA_FAKE_OFF_BLOCK", id);
    return index_of(id) >= 0;
}
#endif

#ifndef FAKE_WITHOUT_TAKE_PROBLEMS
/* The caller takes the text over and frees it; the next call has nothing until more is set. */
TELLUSB_EXPORT char *TELLUSB_CALL devTakeProblems(void);
TELLUSB_EXPORT char *TELLUSB_CALL devTakeProblems(void)
{
    char *taken = problems;
    problems = NULL;
    return taken;
}
#endif

#ifndef FAKE_WITHOUT_TAKE_PROBLEMS
int32_t TELLUSB_CALL devGetFailsafeOff(int32_t id)
{
    for (int32_t i = 0; i < failsafe_count; ++i) {
        if (failsafe_ids[i] == id)
            return failsafe_seconds[i];
    }
    return 0;
}
#endif
