#include "startup.h"

#include "clock.h"
#include "deviceerror.h"
#include "devicelibrary.h"
#include "form1.h"
#include "settingskeys.h"
#include "settingsstore.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>

namespace {
void reportStartupError(const QString &message)
{
    std::fprintf(stderr, "brisolva: %s\n", qPrintable(message));
    QMessageBox::critical(nullptr, QStringLiteral("Brisolva"),
                          QStringLiteral("Brisolva kunde inte starta.\n\n") + message);
}
} // namespace

int runBrisolva(QApplication &app, const QStringList &libraryCandidates)
{
    app.setApplicationName(kApplicationName);
    app.setApplicationVersion(QStringLiteral(BRISOLVA_VERSION));
    QIcon icon;
    for (const int size : {16, 32})
        icon.addFile(QStringLiteral(":/icons/brisolva-%1.png").arg(size), QSize(size, size));
    app.setWindowIcon(icon);
    app.setDesktopFileName(QStringLiteral("brisolva"));

    const SystemClock clock;
    DeviceLibrary devices;
    SettingsStore settings;
    Form1 window(devices, settings, clock);
    // Before anything slow: a signal during start-up then closes the window once it is up.
    closeOnTerminationSignals(window);
    try {
        devices.load(libraryCandidates);
        window.load();
    } catch (const DeviceError &error) {
        reportStartupError(error.message());
        return 1;
    } catch (const std::exception &error) {
        reportStartupError(
            QStringLiteral("Oväntat fel: %1").arg(QString::fromLocal8Bit(error.what())));
        return 1;
    }
    window.show();
    return app.exec();
}
