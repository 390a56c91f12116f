#pragma once

#include <QString>
#include <QTime>

#include <cstdio>

// A line of progress on standard error; standard output holds only the table.
inline void progress(const QString &text)
{
    std::fprintf(stderr, "[%s] %s\n",
                 qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))),
                 qPrintable(text));
    std::fflush(stderr);
}
