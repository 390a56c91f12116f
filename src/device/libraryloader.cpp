#include "libraryloader.h"

#include "deviceerror.h"
#include "devicetexts.h"
#include "librarysearch.h"
#include "loadfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include "trustedcode.h"
#endif

namespace {

// Code that other users can replace is refused, as ssh refuses a key they can write. On
// Windows, where every candidate is a full path, write access is the ACLs' business.
QString untrustedReason([[maybe_unused]] const QString &path)
{
#ifdef Q_OS_WIN
    return {};
#else
    return QString::fromStdString(
        common::untrustedCodeReason(QFile::encodeName(path).toStdString()));
#endif
}

} // namespace

LoadedLibrary::LoadedLibrary(const QStringList &candidates)
{
    load(candidates);
}

void LoadedLibrary::load(const QStringList &candidates)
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
            if (const QString untrusted = untrustedReason(candidate); !untrusted.isEmpty())
                throw DeviceError(QDir::cleanPath(candidate), {}, untrusted);
        } else if (const QString planted = copyInWorkingDirectory(); !planted.isEmpty()) {
            throw DeviceError(planted, {}, DeviceTexts::workingDirectorySearch());
        }
        m_library.setFileName(candidate);
        if (m_library.load())
            break;
        if (fullPath)
            throw DeviceError(QDir::cleanPath(candidate), {},
                              loadFailureReason(candidate, m_library.errorString()));
        tried << DeviceTexts::triedInSystemSearch(candidate);
    }
    if (!m_library.isLoaded()) {
        throw DeviceError(deviceLibraryFileName(), {}, DeviceTexts::notFound(tried));
    }

    m_functions.getNumberOfDevices =
        resolve<decltype(m_functions.getNumberOfDevices)>("devGetNumberOfDevices");
    m_functions.getDeviceId = resolve<decltype(m_functions.getDeviceId)>("devGetDeviceId");
    m_functions.getName = resolve<decltype(m_functions.getName)>("devGetName");
    m_functions.turnOn = resolve<decltype(m_functions.turnOn)>("devTurnOn");
    m_functions.turnOff = resolve<decltype(m_functions.turnOff)>("devTurnOff");
    m_functions.takeProblems =
        reinterpret_cast<decltype(m_functions.takeProblems)>(m_library.resolve("devTakeProblems"));
    m_functions.mayBeOn =
        reinterpret_cast<decltype(m_functions.mayBeOn)>(m_library.resolve("devMayBeOn"));
    m_functions.getFailsafeOff = reinterpret_cast<decltype(m_functions.getFailsafeOff)>(
        m_library.resolve("devGetFailsafeOff"));
}

// The loader's own text for a missing symbol is English, or "Unknown error"; the user is told
// in the program's words.
template <typename Fn> Fn LoadedLibrary::resolve(const char *name)
{
    const auto address = m_library.resolve(name);
    if (!address) {
        const DeviceError error(m_library.fileName(), QString::fromLatin1(name),
                                DeviceTexts::functionMissing());
        m_library.unload();
        throw error;
    }
    return reinterpret_cast<Fn>(address);
}
