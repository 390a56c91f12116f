#include "startupmessages.h"

#include "deviceerror.h"

#include <cstdio>

QString startupErrorText(const std::exception &error)
{
    if (const auto *device = dynamic_cast<const DeviceError *>(&error))
        return device->message();
    return QStringLiteral("Oväntat fel: %1").arg(QString::fromLocal8Bit(error.what()));
}

void printStartupMessage(const QString &text)
{
    std::fprintf(stderr, "brisolva: %s\n", text.toLocal8Bit().constData());
}
