#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// libfaketime, for a program run whose wall clock starts at a chosen time and then runs in real
// time; empty when it is not installed.
inline QString fakeTimeLibrary()
{
    const QStringList found = QDir("/usr/lib").entryList({"*-linux-gnu*"}, QDir::Dirs);
    for (const QString &dir : found) {
        const QString path = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(dir);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// start: "2026-12-18 14:04:58". Timers keep the real monotonic clock, which threads wait on.
inline void startWallClockAt(QProcessEnvironment &environment, const QString &start)
{
    environment.insert("LD_PRELOAD", fakeTimeLibrary());
    environment.insert("FAKETIME", "@" + start);
    environment.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
}
