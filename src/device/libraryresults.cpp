#include "libraryresults.h"

#include <cstdlib>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <oleauto.h>

// A BSTR holding ANSI bytes, not UTF-16.
QString takeName(LibraryName name)
{
    if (!name)
        return {};
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char *>(name),
                                                qsizetype(SysStringByteLen(name)));
    SysFreeString(name);
    return text;
}
#else
QString takeName(LibraryName name)
{
    if (!name)
        return {};
    const QString text = QString::fromLocal8Bit(name);
    std::free(name);
    return text;
}
#endif

QStringList takeLines(char *text)
{
    if (!text)
        return {};
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::free(text);
    return lines;
}
