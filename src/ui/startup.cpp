#include "startup.h"

#include "clock.h"
#include "devicelibrary.h"
#include "form1.h"
#include "homeassistant.h"
#include "processsignals.h"
#include "programrun.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "startupmessages.h"
#include "translations.h"
#include "uitexts.h"
#include "unexpectedexit.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace {
// Reading the icon makes Qt load every image format plugin it has, a millisecond or more that the
// window's first frame does not need: the window gets its icon while the display maps it.
void setWindowIcon(QApplication &app)
{
    QIcon icon;
    for (const int size : {16, 32})
        icon.addFile(QStringLiteral(":/icons/brisolva-%1.png").arg(size), QSize(size, size));
    app.setWindowIcon(icon);
}

void reportStartupError(QApplication &app, const QString &message)
{
    printStartupMessage(message);
    setWindowIcon(app);
    QMessageBox::critical(nullptr, UiTexts::programName(), UiTexts::couldNotStart(message));
}
} // namespace

int runBrisolva(QApplication &app, const QStringList &libraryCandidates)
{
    app.setApplicationName(kApplicationName);
    installQtSwedish(app);
    app.setApplicationVersion(QStringLiteral(BRISOLVA_VERSION));
    app.setDesktopFileName(QStringLiteral("brisolva"));

    // Before anything slow or modal. A message box runs a loop of its own that would hold a
    // close back, so a stop closes the box first; the code after the box then ends the program
    // as the box's button would have.
    QPointer<Form1> window;
    ProcessSignals processSignals;
    const auto close = [&window] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        if (window)
            window->closeForStop();
    };
    QObject::connect(&processSignals, &ProcessSignals::stop, &app, close);
    // Before the window is up only a start-up error can be shown, and the program ends after it:
    // there is nothing to read again, and a hang-up ends it as before.
    QObject::connect(&processSignals, &ProcessSignals::reload, &app, [&window, close] {
        if (window)
            window->reload();
        else
            close();
    });

    const SystemClock clock;
    ProgramRun run(
        clock, [&] { return std::make_unique<DeviceLibrary>(libraryCandidates); },
        [] { return std::make_unique<SettingsStore>(); });
    if (const std::optional<ProgramRun::StartFailure> failure = run.start()) {
        reportStartupError(app, failure->message);
        return failure->exitStatus;
    }
    const auto homeAssistant = startHomeAssistant(run, RunMode::Window, app.applicationDirPath(),
                                                  [&run] { return run.deviceMayBeOn(); });
    Form1 form(run);
    window = &form;
    form.load();
    // Made after the device library has set itself up, so this runs before its own end.
    const UnloadAtUnexpectedExit unloadAtExit(form);
    form.show();
    setWindowIcon(app);
    // Once the window is up, so that the message stands beside it.
    QTimer::singleShot(0, &form, [&form, &run] { form.showProblems(run.startProblems()); });
    return app.exec();
}
