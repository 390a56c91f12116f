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

// Every candidate is a full path; write access is the ACLs' business.
QString copyInWorkingDirectory()
{
    return {};
}

QString writableByOthers(const QString &)
{
    return {};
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
#include <sys/stat.h>

namespace {
const QString kFileName = QStringLiteral("libTellUsbD101.so");

// The loader reads an empty or relative LD_LIBRARY_PATH entry against the working directory.
// Absolute entries become full-path candidates of their own; the others are left out.
QStringList libraryPathCandidates()
{
    QStringList candidates;
    for (const QString &entry : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'))) {
        if (entry.startsWith(QLatin1Char('/')))
            candidates << QDir(entry).filePath(kFileName);
    }
    return candidates;
}

// The working directory's copy, when the system search by bare name would find it first.
QString copyInWorkingDirectory()
{
    for (const QString &entry : qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'))) {
        if (entry.startsWith(QLatin1Char('/')))
            continue;
        const QString path =
            QDir(entry.isEmpty() ? QStringLiteral(".") : entry).filePath(kFileName);
        if (QFileInfo::exists(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

QStringList platformCandidates(const QString &programDir)
{
    // Beside the program when run from the build tree, in the library folder when installed.
    return QStringList{QDir(programDir).filePath(kFileName),
                       QDir(programDir)
                           .filePath(QStringLiteral(BRISOLVA_DEVICE_LIBRARY_DIR "/") + kFileName)} +
           libraryPathCandidates()
           // A name without a slash goes to the system's library search.
           + QStringList{kFileName};
}

// Code that other users can replace is refused, as ssh refuses a key they can write: the file
// itself, or a folder on its way that everyone may write to without the sticky bit.
QString writableByOthers(const QString &path)
{
    QString at = QFileInfo(path).absoluteFilePath();
    struct stat info = {};
    if (::stat(QFile::encodeName(at).constData(), &info) == 0 && (info.st_mode & S_IWOTH))
        return QStringLiteral("filen kan skrivas av alla användare (chmod o-w %1)").arg(at);
    for (QString folder = QFileInfo(at).absolutePath();;
         folder = QFileInfo(folder).absolutePath()) {
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_IWOTH) &&
            !(info.st_mode & S_ISVTX)) {
            return QStringLiteral("mappen %1 kan skrivas av alla användare (chmod o-w %1)")
                .arg(folder);
        }
        if (folder == QLatin1String("/"))
            return {};
    }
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

DeviceLibrary::DeviceLibrary(const QStringList &candidates)
{
    load(candidates);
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
        if (fullPath) {
            if (const QString writable = writableByOthers(candidate); !writable.isEmpty())
                throw DeviceError(QDir::cleanPath(candidate), {}, writable);
        } else if (const QString planted = copyInWorkingDirectory(); !planted.isEmpty()) {
            throw DeviceError(planted, {},
                              QStringLiteral("LD_LIBRARY_PATH har en tom eller relativ del, så "
                                             "systemets sökning skulle ta biblioteket från "
                                             "arbetsmappen; det används inte"));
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

QList<DeviceEntry> DeviceLibrary::readDevices()
{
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

bool DeviceLibrary::turnOn(qint32 id)
{
    return m_turnOn(id) != 0;
}

bool DeviceLibrary::turnOff(qint32 id)
{
    return m_turnOff(id) != 0;
}
