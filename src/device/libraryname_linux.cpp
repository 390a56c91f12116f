#include "libraryresults.h"

#include <cstdlib>

QString takeName(LibraryName name)
{
    if (!name)
        return {};
    const QString text = QString::fromLocal8Bit(name);
    std::free(name);
    return text;
}
