#include "headless.h"

#include "clock.h"
#include "deviceerror.h"
#include "devicelibrary.h"
#include "headlessrunner.h"
#include "instancelock.h"
#include "processsignals.h"
#include "settingsstore.h"
#include "startupmessages.h"
#include "systemdnotify.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>

int runHeadless(QCoreApplication &app, const QStringList &libraryCandidates)
{
    ProcessSignals processSignals;
    InstanceLock lock(SettingsStore().instanceLockPath());
    if (const std::optional<QString> refusal = lock.acquire()) {
        printStartupMessage(*refusal);
        return kAlreadyRunningStatus;
    }

    const SystemClock clock;
    std::optional<DeviceLibrary> devices;
    std::optional<HeadlessRunner> runner;
    try {
        devices.emplace(libraryCandidates);
        runner.emplace(*devices, clock);
        runner->start();
    } catch (const std::exception &error) {
        printStartupMessage(startupErrorText(error));
        return kStartupErrorStatus;
    }

    QObject::connect(&runner->schedule(), &Schedule::ticked, &app, &systemdNotify::watchdog);
    QObject::connect(&processSignals, &ProcessSignals::reload, &app, [&] { runner->reload(); });
    QObject::connect(&processSignals, &ProcessSignals::stop, &app, [&] {
        systemdNotify::stopping();
        runner->stop();
        app.quit();
    });
    systemdNotify::ready();
    return app.exec();
}
