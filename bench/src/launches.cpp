#include "launches.h"

#include "programparts.h"
#include "progress.h"
#include "timingdevice.h"

#include <QDir>

#include <stdexcept>

namespace {
// The values of a start that is measured: the given devices, the default minute and on-time.
StoredChannels restingChannels(const QStringList &deviceNames)
{
    StoredChannels channels;
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        const auto index = qsizetype(channel);
        channels.at(channel) = {index < deviceNames.size()
                                    ? std::optional<QString>(deviceNames.at(index))
                                    : std::nullopt,
                                QStringLiteral("01"), QStringLiteral("20")};
    }
    return channels;
}

// The last two built-in devices, so that the program restores real entries near the end.
QStringList lastBuiltInDeviceNames()
{
    try {
        const QStringList names = deviceNames(QStringLiteral(BENCH_BUILTIN_LIBRARY));
        return names.mid(qMax<qsizetype>(names.size() - 2, 0));
    } catch (const std::runtime_error &error) {
        progress(QStringLiteral("built-in devices not read, none restored: %1")
                     .arg(QString::fromLocal8Bit(error.what())));
        return {};
    }
}
} // namespace

Launch programLaunch(const QString &workDir, const QString &name, const QString &program,
                     const StoredChannels &channels, int deviceCount)
{
    Launch launch;
    launch.program = program;
    launch.environment = QProcessEnvironment::systemEnvironment();
    launch.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString configHome = QDir(workDir).filePath(name + QStringLiteral("-config"));
    launch.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // The record of what is on lives under XDG_STATE_HOME: shared, one program would take over
    // what another has on, and the user's own record would be touched.
    launch.environment.insert(QStringLiteral("XDG_STATE_HOME"),
                              QDir(workDir).filePath(name + QStringLiteral("-state")));
    launch.outputFile = QDir(workDir).filePath(name + QStringLiteral(".out"));
    if (deviceCount > 0) {
        launch.deviceLog = QDir(workDir).filePath(name + QStringLiteral(".calls"));
        launch.environment.insert(QStringLiteral("BRISOLVA_BENCH_DEVICES"),
                                  QString::number(deviceCount));
        launch.environment.insert(QStringLiteral("BRISOLVA_BENCH_LOG"), launch.deviceLog);
    }
    writeProgramSettings(launchSettingsFile(launch), channels);
    return launch;
}

Launch headlessLaunch(const QString &workDir, const QString &name, const StoredChannels &channels,
                      const QString &notifySocket)
{
    Launch launch = programLaunch(workDir, name, QStringLiteral(BENCH_PROGRAM), channels);
    launch.arguments = {QStringLiteral("--headless")};
    for (const QString &variable : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                    QStringLiteral("QT_QPA_PLATFORM")})
        launch.environment.remove(variable);
    if (!notifySocket.isEmpty())
        launch.environment.insert(QStringLiteral("NOTIFY_SOCKET"), notifySocket);
    return launch;
}

QString launchSettingsFile(const Launch &launch)
{
    return programSettingsFile(launchConfigHome(launch));
}

QString launchConfigHome(const Launch &launch)
{
    return launch.environment.value(QStringLiteral("XDG_CONFIG_HOME"));
}

StartupLaunches startupLaunches(const QString &workDir, const QString &notifySocket)
{
    const QString floorProgram = QStringLiteral(BENCH_FLOOR_PROGRAM);
    const QString timingProgram = QStringLiteral(BENCH_TIMING_PROGRAM);
    const StoredChannels builtInChannels = restingChannels(lastBuiltInDeviceNames());
    StartupLaunches launches{
        .floor = programLaunch(workDir, QStringLiteral("floor"), floorProgram, restingChannels({})),
        .labelFloor = programLaunch(workDir, QStringLiteral("label-floor"), floorProgram,
                                    restingChannels({})),
        .builtIn = programLaunch(workDir, QStringLiteral("built-in"), QStringLiteral(BENCH_PROGRAM),
                                 builtInChannels),
        .headless =
            headlessLaunch(workDir, QStringLiteral("headless"), builtInChannels, notifySocket),
        .fewDevices = programLaunch(
            workDir, QStringLiteral("few"), timingProgram,
            restingChannels({timingDeviceName(kFewDevices - 1), timingDeviceName(kFewDevices)}),
            kFewDevices),
        .manyDevices = programLaunch(
            workDir, QStringLiteral("many"), timingProgram,
            restingChannels({timingDeviceName(kManyDevices - 6), timingDeviceName(kManyDevices)}),
            kManyDevices),
    };
    launches.labelFloor.arguments = {QStringLiteral("--label")};
    return launches;
}
