/*
 * The built-in device library: simulated demo devices, so that the program runs on a machine with
 * no switches attached. Each switching is printed as one line on standard error.
 */
#include "TellUsbD101.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

struct demo_device
{
    int32_t id;
    const char *name;
};

/* Two lamps share a name on purpose: the lists must keep both. */
static const struct demo_device devices[] = {
    {1, "Akvariepump"}, {2, "Fläkt"}, {3, "Lampa"}, {4, "Lampa"}, {5, "Växthusbelysning"},
};
static const int32_t device_count = (int32_t)(sizeof devices / sizeof devices[0]);

static const struct demo_device *find_device(int32_t id)
{
    for (int32_t i = 0; i < device_count; ++i) {
        if (devices[i].id == id)
            return &devices[i];
    }
    return NULL;
}

static int32_t report(int32_t id, const char *state)
{
    const struct demo_device *device = find_device(id);
    char stamp[32] = "";
    const time_t now = time(NULL);
    struct tm local;
    if (localtime_r(&now, &local))
        strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    fprintf(stderr, "%s id %d %s %s\n", stamp, (int)id, device ? device->name : "(okänd)", state);
    return device != NULL;
}

int32_t devGetNumberOfDevices(void)
{
    return device_count;
}

int32_t devGetDeviceId(int32_t index)
{
    return index >= 0 && index < device_count ? devices[index].id : 0;
}

char *devGetName(int32_t id)
{
    const struct demo_device *device = find_device(id);
    return device ? strdup(device->name) : NULL;
}

int32_t devTurnOn(int32_t id)
{
    return report(id, "på");
}

int32_t devTurnOff(int32_t id)
{
    return report(id, "av");
}
