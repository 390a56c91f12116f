#pragma once

#include "deviceentry.h"
#include "devicesource.h"
#include "libraryloader.h"

#include <QList>
#include <QString>
#include <QStringList>

// A loaded device library (see LoadedLibrary): its devices and their switching. There is no
// unloaded DeviceLibrary.
class DeviceLibrary final : public DeviceSource
{
    Q_DISABLE_COPY_MOVE(DeviceLibrary)

public:
    // The most devices the program lists; a library reporting more is refused.
    static constexpr qint32 kMaxDevices = 32767;

    // Where to look for the library, in order (see librarysearch.h).
    static QStringList defaultCandidates(const QString &programDir);

    // Loads the first usable candidate and resolves every function. Throws DeviceError naming
    // the file, function and reason.
    explicit DeviceLibrary(const QStringList &candidates);

    // Every device in the library's order. Throws DeviceError for a count above kMaxDevices, or
    // one so far below zero that it can only be a larger count that overflowed.
    QList<DeviceEntry> readDevices() override;

    // True when the library accepted the call; the tick goes on whatever it says.
    bool turnOn(qint32 id) override;
    bool turnOff(qint32 id) override;

    // The problems the library found since it was last asked, one a line; none from a library
    // that does not tell them (devTakeProblems is optional).
    QStringList takeProblems() override;
    bool deviceMayBeOn() override;
    bool tellsMayBeOn() const override { return m_library.functions().mayBeOn != nullptr; }

private:
    LoadedLibrary m_library;
};
