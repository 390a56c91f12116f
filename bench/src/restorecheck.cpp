#include "restorecheck.h"

#include "launches.h"
#include "mapwatch.h"
#include "progress.h"
#include "timingdevice.h"
#include "timingrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

namespace {
constexpr int kRestoreTimeoutMs = 15'000;

QString faketimeLibrary()
{
    const QStringList candidates =
        QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &dir : candidates) {
        const QString path = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(dir);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}
} // namespace

RestoreCheck checkRestore(const QString &workDir, MapWatch &watch)
{
    const QString faketime = faketimeLibrary();
    if (faketime.isEmpty())
        return {QStringLiteral("not checked: libfaketime is not installed"), false};
    progress(QStringLiteral("restore check: 32767 devices, wall clock set just before a minute"));
    // The wall clock starts 3 s before 12:10 so both channels switch on soon after the window
    // shows.
    const QString first = timingDeviceName(kManyDevices - 6);
    const QString last = timingDeviceName(kManyDevices);
    Launch launch =
        programLaunch(workDir, QStringLiteral("restore"), QStringLiteral(BENCH_TIMING_PROGRAM),
                      {StoredChannel{first, QStringLiteral("10"), QStringLiteral("1")},
                       StoredChannel{last, QStringLiteral("10"), QStringLiteral("1")}},
                      kManyDevices);
    launch.environment.insert(QStringLiteral("LD_PRELOAD"), faketime);
    launch.environment.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2026-01-01 12:09:57"));
    launch.environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    launch.environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));

    BenchProcess run(launch);
    if (!run.start(watch))
        throw std::runtime_error(qPrintable(run.failure() + QLatin1Char('\n') + run.output()));
    QList<qint32> switchedOn;
    for (int waited = 0; waited < kRestoreTimeoutMs && switchedOn.size() < 2; waited += 100) {
        QThread::msleep(100);
        switchedOn.clear();
        for (const LoggedCall &call : readDeviceLog(launch.deviceLog)) {
            if (call.what == QStringLiteral("on"))
                switchedOn << call.id;
        }
    }
    run.stop();

    const QList<qint32> expected{kTimingIdBase + kManyDevices - 6, kTimingIdBase + kManyDevices};
    QStringList seen;
    for (const qint32 id : switchedOn)
        seen << QString::number(id - kTimingIdBase);
    const bool met = switchedOn.size() == 2 && switchedOn.contains(expected.at(0)) &&
                     switchedOn.contains(expected.at(1));
    return {QStringLiteral("switched on device %1 (expected %2 and %3)")
                .arg(seen.isEmpty() ? QStringLiteral("none") : seen.join(QStringLiteral(" and ")))
                .arg(kManyDevices - 6)
                .arg(kManyDevices),
            met};
}
