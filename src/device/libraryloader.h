#pragma once

#include "TellUsbD101.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

// The device library's functions once it is loaded: the five of the contract, each resolved,
// and the optional ones, null when the library does not export them.
struct DeviceFunctions
{
    decltype(&devGetNumberOfDevices) getNumberOfDevices = nullptr;
    decltype(&devGetDeviceId) getDeviceId = nullptr;
    decltype(&devGetName) getName = nullptr;
    decltype(&devTurnOn) turnOn = nullptr;
    decltype(&devTurnOff) turnOff = nullptr;
    // Optional: "char *devTakeProblems(void)", the problems the library found since it was last
    // asked, as UTF-8 lines separated by '\n', malloc()ed; NULL for none.
    char *(TELLUSB_CALL *takeProblems)() = nullptr;
    // Optional: "int32_t devMayBeOn(void)", nonzero while a device may have been left on.
    int32_t(TELLUSB_CALL *mayBeOn)() = nullptr;
    // Optional: "int32_t devGetFailsafeOff(int32_t id)", the seconds after which the device
    // switches itself off; 0 or below for none.
    int32_t(TELLUSB_CALL *getFailsafeOff)(int32_t) = nullptr;
};

// Finds, checks and loads the device library, and resolves its functions at once, so that a
// library that lacks one is refused at start-up rather than at the first switching, possibly an
// hour later. Throws DeviceError naming the file, the function and the reason.
class LoadedLibrary
{
    Q_DISABLE_COPY_MOVE(LoadedLibrary)

public:
    // The first candidate that exists (a full path) or that the system finds (a bare name). A
    // candidate that other users could have written is refused, as is one that is there but will
    // not load: looking further would hide it behind another copy.
    explicit LoadedLibrary(const QStringList &candidates);

    const DeviceFunctions &functions() const { return m_functions; }
    // As it was loaded: the full path, or the bare name the system found.
    QString fileName() const { return m_library.fileName(); }

private:
    void load(const QStringList &candidates);
    template <typename Fn> Fn resolve(const char *name);

    QLibrary m_library;
    DeviceFunctions m_functions;
};
