#pragma once

#include "deviceentry.h"

#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

#include "TellUsbD101.h"
#include "devicesource.h"

// A loaded device library. All five functions are resolved when it is made, so a library that
// lacks one is refused at start-up rather than failing at the first switching, possibly an hour
// later; there is no unloaded DeviceLibrary.
class DeviceLibrary final : public DeviceSource
{
    Q_DISABLE_COPY_MOVE(DeviceLibrary)

public:
    // The most devices the program lists; a library reporting more is refused.
    static constexpr qint32 kMaxDevices = 32767;

    // Where to look for the library, in order: the program's own directory, the install's library
    // folder, then the system's library search. Never the current working directory.
    static QStringList defaultCandidates(const QString &programDir);

    // Loads the first candidate that exists (a full path) or that the system finds (a bare name)
    // and resolves every function. Throws DeviceError naming the file, function and reason.
    explicit DeviceLibrary(const QStringList &candidates);

    // Every device in the library's order. Throws DeviceError for a count above kMaxDevices.
    QList<DeviceEntry> readDevices() override;

    // True when the library accepted the call; the tick goes on whatever it says.
    bool turnOn(qint32 id) override;
    bool turnOff(qint32 id) override;

private:
    void load(const QStringList &candidates);
    template <typename Fn> Fn resolve(const char *name);

    QLibrary m_library;
    decltype(&devGetNumberOfDevices) m_getNumberOfDevices = nullptr;
    decltype(&devGetDeviceId) m_getDeviceId = nullptr;
    decltype(&devGetName) m_getName = nullptr;
    decltype(&devTurnOn) m_turnOn = nullptr;
    decltype(&devTurnOff) m_turnOff = nullptr;
};
