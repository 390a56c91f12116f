#pragma once

#include "deviceentry.h"

#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

#include "TellUsbD101.h"

// The loaded device library. All five functions are resolved by load(), so a library that lacks
// one is refused at start-up rather than failing at the first switching, possibly an hour later.
class DeviceLibrary
{
    Q_DISABLE_COPY_MOVE(DeviceLibrary)

public:
    // The most devices the program lists; a library reporting more is refused.
    static constexpr qint32 kMaxDevices = 32767;

    DeviceLibrary() = default;

    // Where to look for the library, in order: the program's own directory, the install's library
    // folder, then the system's library search. Never the current working directory.
    static QStringList defaultCandidates(const QString &programDir);

    // Loads the first candidate that exists (a full path) or that the system finds (a bare name)
    // and resolves every function. Throws DeviceError naming the file, function and reason.
    void load(const QStringList &candidates);
    bool isLoaded() const { return m_turnOff != nullptr; }

    // Every device in the library's order. Throws DeviceError for a count above kMaxDevices.
    QList<DeviceEntry> readDevices() const;

    // The library's results are its own business; the tick goes on whatever they say.
    void turnOn(qint32 id) const;
    void turnOff(qint32 id) const;

private:
    template <typename Fn> Fn resolve(const char *name);

    QLibrary m_library;
    decltype(&devGetNumberOfDevices) m_getNumberOfDevices = nullptr;
    decltype(&devGetDeviceId) m_getDeviceId = nullptr;
    decltype(&devGetName) m_getName = nullptr;
    decltype(&devTurnOn) m_turnOn = nullptr;
    decltype(&devTurnOff) m_turnOff = nullptr;
};
