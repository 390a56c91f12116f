#include "headless.h"

#include "clock.h"
#include "devicelibrary.h"
#include "headlessservice.h"
#include "homeassistant.h"
#include "processsignals.h"
#include "programrun.h"
#include "settingsstore.h"
#include "startupmessages.h"
#include "systemdnotify.h"

#include <QCoreApplication>

namespace {
class SystemdNotifier final : public ServiceNotifier
{
public:
    void ready() override { systemdNotify::ready(); }
    std::optional<std::chrono::microseconds> watchdogInterval() const override
    {
        return systemdNotify::watchdogInterval();
    }
    void watchdog() override { systemdNotify::watchdog(); }
    void stopping() override { systemdNotify::stopping(); }
};
} // namespace

int runHeadless(QCoreApplication &app, const QStringList &libraryCandidates)
{
    ProcessSignals processSignals;
    const SystemClock clock;
    ProgramRun run(
        clock, [&] { return std::make_unique<DeviceLibrary>(libraryCandidates); },
        [] { return std::make_unique<SettingsStore>(); });
    SystemdNotifier notifier;
    HeadlessService service(run, notifier);
    if (const std::optional<ProgramRun::StartFailure> failure = service.start()) {
        printStartupMessage(failure->message);
        return failure->exitStatus;
    }
    const auto homeAssistant = startHomeAssistant(run, RunMode::Headless, app.applicationDirPath(),
                                                  [&run] { return run.deviceMayBeOn(); });
    QObject::connect(&processSignals, &ProcessSignals::reload, &service, &HeadlessService::reload);
    QObject::connect(&processSignals, &ProcessSignals::stop, &service, &HeadlessService::stop);
    QObject::connect(&service, &HeadlessService::stopped, &app, &QCoreApplication::quit);
    return app.exec();
}
