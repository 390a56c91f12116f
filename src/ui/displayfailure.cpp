#include "displayfailure.h"

#include "uitexts.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

QtMessageHandler g_next = nullptr;
QMutex g_mutex;
bool g_holding = false;
QList<HeldMessage> g_held;
bool g_quiet = false;
int g_status = 1;

QString displayName()
{
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return QStringLiteral("WAYLAND_DISPLAY=") + qEnvironmentVariable("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsSet("DISPLAY"))
        return QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY");
    return UiTexts::noDisplayNamed();
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The text of QGuiApplication's fatal error when no platform plugin could be set up.
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        if (!g_quiet) {
            std::fprintf(stderr, "brisolva: %s\n",
                         UiTexts::displayUnavailable(displayName()).toLocal8Bit().constData());
        }
        std::exit(g_status);
    }
    {
        // Qt's lines on the way there ("could not connect to display", "could not be loaded even
        // though it was found") would only stand before that one.
        const QMutexLocker lock(&g_mutex);
        if (g_holding && type != QtFatalMsg) {
            g_held.append(
                {type, context.file, context.line, context.function, context.category, message});
            return;
        }
    }
    g_next(type, context, message);
}

void install(bool quiet, int status)
{
    const QMutexLocker lock(&g_mutex);
    g_quiet = quiet;
    g_status = status;
    g_holding = true;
    g_next = qInstallMessageHandler(handle);
}
} // namespace

void explainUnopenableDisplay()
{
    install(false, 1);
}

void endQuietlyWithoutDisplay(int status)
{
    install(true, status);
}

void displayOpened()
{
    QList<HeldMessage> held;
    {
        const QMutexLocker lock(&g_mutex);
        g_holding = false;
        held.swap(g_held);
    }
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(),
                                         message.category.constData());
        g_next(message.type, context, message.text);
    }
}
