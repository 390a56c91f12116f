#include "libraryresults.h"

#include <cstdlib>

QStringList takeLines(char *text)
{
    if (!text)
        return {};
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::free(text);
    return lines;
}
