#include "displayfailure.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {
QtMessageHandler g_next = nullptr;

QString displayName()
{
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return QStringLiteral("WAYLAND_DISPLAY=") + qEnvironmentVariable("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsSet("DISPLAY"))
        return QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY");
    return QStringLiteral("ingen DISPLAY eller WAYLAND_DISPLAY");
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The text of QGuiApplication's fatal error when no platform plugin could be set up.
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr,
                     "brisolva: skärmen kan inte öppnas (%s): ingen grafisk session svarar där.\n"
                     "Starta Brisolva i en grafisk session eller över ssh -X, eller kör utan "
                     "fönster: brisolva --headless\n",
                     displayName().toLocal8Bit().constData());
        std::exit(1);
    }
    g_next(type, context, message);
}
} // namespace

void explainUnopenableDisplay()
{
    g_next = qInstallMessageHandler(handle);
}
