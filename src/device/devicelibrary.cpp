#include "devicelibrary.h"

#include "deviceerror.h"
#include "devicetexts.h"
#include "libraryresults.h"
#include "librarysearch.h"

QStringList DeviceLibrary::defaultCandidates(const QString &programDir)
{
    return libraryCandidates(programDir);
}

DeviceLibrary::DeviceLibrary(const QStringList &candidates) : m_library(candidates) {}

QList<DeviceEntry> DeviceLibrary::readDevices()
{
    const DeviceFunctions &library = m_library.functions();
    const qint32 count = library.getNumberOfDevices();
    if (count > kMaxDevices) {
        throw DeviceError(m_library.fileName(), QStringLiteral("devGetNumberOfDevices"),
                          DeviceTexts::tooManyDevices(count, kMaxDevices));
    }
    // A count kept in 16 bits wraps from 32768 to -32768; none of these can mean "no devices".
    if (count < -kMaxDevices) {
        throw DeviceError(m_library.fileName(), QStringLiteral("devGetNumberOfDevices"),
                          DeviceTexts::wrappedDeviceCount(count, kMaxDevices));
    }
    QList<DeviceEntry> devices;
    devices.reserve(qMax(count, 0));
    for (qint32 index = 0; index < count; ++index) {
        const qint32 id = library.getDeviceId(index);
        DeviceEntry device{id, takeName(library.getName(id))};
        if (library.getFailsafeOff)
            device.failsafeOffSeconds = qMax(library.getFailsafeOff(id), 0);
        devices.append(device);
    }
    return devices;
}

bool DeviceLibrary::turnOn(qint32 id)
{
    return m_library.functions().turnOn(id) != 0;
}

bool DeviceLibrary::turnOff(qint32 id)
{
    return m_library.functions().turnOff(id) != 0;
}

bool DeviceLibrary::deviceMayBeOn()
{
    const auto mayBeOn = m_library.functions().mayBeOn;
    return mayBeOn && mayBeOn() != 0;
}

QStringList DeviceLibrary::takeProblems()
{
    const auto take = m_library.functions().takeProblems;
    return take ? takeLines(take()) : QStringList();
}
