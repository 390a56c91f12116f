#include "libraryresults.h"

#include <windows.h>

#include <oleauto.h>

// A BSTR holding the ANSI code page's bytes, not UTF-16: its length is counted in bytes.
QString takeName(LibraryName name)
{
    if (!name)
        return {};
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char *>(name),
                                                qsizetype(SysStringByteLen(name)));
    SysFreeString(name);
    return text;
}
