/*
 * The contract of a Brisolva device library.
 *
 * A device library knows a set of named devices and switches each of them on or off on request.
 * The program loads it at start-up by its file name, libTellUsbD101.so on Linux (TellUsbD101.dll
 * on Windows), and resolves all five functions below at once.
 *
 * Every call comes from one and the same thread of the program, its switching thread, for the
 * library's whole life: the load, each listing, each switching and the unload. Calls come one at a
 * time, and the two channels' steps never overlap. That thread is not the window's, so a library
 * need not be safe to call from several threads, but it must not expect an event loop or a
 * window of the program on its thread. The switching calls run inside the once-a-second tick, so
 * they must return quickly and never wait for a device.
 *
 * A library may also export the optional functions at the end of this file; the program uses
 * each one it finds and does without those it does not.
 */
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define TELLUSB_CALL __stdcall
#define TELLUSB_EXPORT __declspec(dllexport)
#else
#define TELLUSB_CALL
#define TELLUSB_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Begins a listing: the number of devices, addressed by index 0 .. count - 1, which the program
 * then asks for by devGetDeviceId and devGetName. A count of 0 or below means none. The program
 * refuses a count above 32767.
 * The program begins a listing at start-up and again at each reload (SIGHUP). A library may take
 * a fresh look at its devices then (read its configuration again) and list others than before,
 * but it must go on switching every id it listed before: the program may still have one of them
 * on, and switches it off by that id. */
TELLUSB_EXPORT int32_t TELLUSB_CALL devGetNumberOfDevices(void);

/* The device id at an index. Ids are any 32-bit values; they need not be unique or sorted. */
TELLUSB_EXPORT int32_t TELLUSB_CALL devGetDeviceId(int32_t index);

/* The name to show for a device id, as NUL-terminated text in the system's 8-bit encoding
 * (UTF-8 on Linux). The string is allocated with malloc(); the caller takes it over and frees it
 * with free(). NULL is shown as an empty name.
 * On Windows the result is instead a BSTR holding ANSI bytes, freed by the caller with
 * SysFreeString(). */
#if defined(_WIN32)
TELLUSB_EXPORT wchar_t *TELLUSB_CALL devGetName(int32_t id);
#else
TELLUSB_EXPORT char *TELLUSB_CALL devGetName(int32_t id);
#endif

/* Switch a device on or off. The result is the library's own (nonzero: accepted, 0: unknown id);
 * the program does not depend on it. */
TELLUSB_EXPORT int32_t TELLUSB_CALL devTurnOn(int32_t id);
TELLUSB_EXPORT int32_t TELLUSB_CALL devTurnOff(int32_t id);

/* ---- Optional: not part of the five functions above, which every library has. ---- */

/* The problems a user should see (a wrong line in the library's configuration, a device that
 * is not heard from, a part of the library that is missing), told since the previous call, as
 * UTF-8 lines separated by '\n', without a final one. The string is allocated with malloc(); the
 * caller takes it over and frees it with free(). NULL when there are none. Never blocks; called
 * from the switching thread like the others, every few seconds. The library still writes the same
 * lines on standard error. */
TELLUSB_EXPORT char *TELLUSB_CALL devTakeProblems(void);

/* Nonzero while the library knows of a device that may have been left on: one it was told to
 * switch off and cannot yet say is off, because the off has not reached the device's network
 * (its broker, say) or the device has not confirmed it where the device reports its state; 0
 * otherwise, also before the first listing. Never blocks; called from the switching thread like
 * the others, every few seconds. */
TELLUSB_EXPORT int32_t TELLUSB_CALL devMayBeOn(void);

/* The seconds after an ON at which the device switches itself off whatever happens (its own
 * timer, set with the ON), for a device id listed now; 0 or below when it has no such timer or
 * the id is unknown. The program warns of a channel whose on-time is longer, since the device
 * would go off before the count ends. Called once per device at each listing, after devGetName,
 * from the switching thread like the others. Never blocks. */
TELLUSB_EXPORT int32_t TELLUSB_CALL devGetFailsafeOff(int32_t id);

#ifdef __cplusplus
}
#endif
