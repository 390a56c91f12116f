#include "devicelibrary.h"

#include "deviceerror.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

// The only platform-specific part of device access: the file name, where it may be loaded from,
// and how a name crosses the boundary.
#if defined(Q_OS_WIN)
#include <windows.h>

#include <oleauto.h>

namespace {
const QString kFileName = QStringLiteral("TellUsbD101.dll");

QStringList platformCandidates(const QString &programDir)
{
    // A bare name would let LoadLibrary search the current directory and PATH.
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    QStringList candidates{QDir(programDir).filePath(kFileName)};
    if (length > 0 && length < MAX_PATH)
        candidates << QDir(QString::fromWCharArray(system, int(length))).filePath(kFileName);
    return candidates;
}

// A BSTR holding ANSI bytes, not UTF-16.
QString takeName(BSTR name)
{
    if (!name)
        return {};
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char *>(name),
                                                qsizetype(SysStringByteLen(name)));
    SysFreeString(name);
    return text;
}
} // namespace
#else
namespace {
const QString kFileName = QStringLiteral("libTellUsbD101.so");

QStringList platformCandidates(const QString &programDir)
{
    // Beside the program when run from the build tree, in the library folder when installed.
    return {QDir(programDir).filePath(kFileName),
            QDir(programDir).filePath(QStringLiteral(BRISOLVA_DEVICE_LIBRARY_DIR "/") + kFileName),
            // A name without a slash goes to the system's library search, which never looks in
            // the current directory.
            kFileName};
}

QString takeName(char *name)
{
    if (!name)
        return {};
    const QString text = QString::fromLocal8Bit(name);
    std::free(name);
    return text;
}
} // namespace
#endif

QStringList DeviceLibrary::defaultCandidates(const QString &programDir)
{
    return platformCandidates(programDir);
}

void DeviceLibrary::load(const QStringList &candidates)
{
    m_library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QStringList tried;
    for (const QString &candidate : candidates) {
        const bool fullPath = candidate.contains(QLatin1Char('/'));
        if (fullPath && !QFileInfo::exists(candidate)) {
            tried << QDir::cleanPath(candidate);
            continue;
        }
        m_library.setFileName(candidate);
        if (m_library.load())
            break;
        // A file that is there but will not load is an error of its own; looking further would
        // hide it behind another copy.
        if (fullPath)
            throw DeviceError(QDir::cleanPath(candidate), {}, m_library.errorString());
        tried << QStringLiteral("%1 i systemets bibliotekssökväg").arg(candidate);
    }
    if (!m_library.isLoaded()) {
        throw DeviceError(kFileName, {},
                          QStringLiteral("biblioteket finns inte; sökt: %1")
                              .arg(tried.join(QStringLiteral(", "))));
    }

    m_getNumberOfDevices = resolve<decltype(m_getNumberOfDevices)>("devGetNumberOfDevices");
    m_getDeviceId = resolve<decltype(m_getDeviceId)>("devGetDeviceId");
    m_getName = resolve<decltype(m_getName)>("devGetName");
    m_turnOn = resolve<decltype(m_turnOn)>("devTurnOn");
    m_turnOff = resolve<decltype(m_turnOff)>("devTurnOff");
}

template <typename Fn> Fn DeviceLibrary::resolve(const char *name)
{
    const auto address = m_library.resolve(name);
    if (!address) {
        const DeviceError error(m_library.fileName(), QString::fromLatin1(name),
                                m_library.errorString());
        m_library.unload();
        throw error;
    }
    return reinterpret_cast<Fn>(address);
}

QList<DeviceEntry> DeviceLibrary::readDevices() const
{
    Q_ASSERT(isLoaded());
    const qint32 count = m_getNumberOfDevices();
    if (count > kMaxDevices) {
        throw DeviceError(m_library.fileName(), QStringLiteral("devGetNumberOfDevices"),
                          QStringLiteral("biblioteket anger %1 enheter; högst %2 kan visas")
                              .arg(count)
                              .arg(kMaxDevices));
    }
    QList<DeviceEntry> devices;
    devices.reserve(qMax(count, 0));
    for (qint32 index = 0; index < count; ++index) {
        const qint32 id = m_getDeviceId(index);
        devices.append({id, takeName(m_getName(id))});
    }
    return devices;
}

void DeviceLibrary::turnOn(qint32 id) const
{
    Q_ASSERT(isLoaded());
    m_turnOn(id);
}

void DeviceLibrary::turnOff(qint32 id) const
{
    Q_ASSERT(isLoaded());
    m_turnOff(id);
}
