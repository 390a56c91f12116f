#include "startupmessages.h"

#include "deviceerror.h"
#include "servicetexts.h"

#include <cstdio>

QString startupErrorText(const std::exception &error)
{
    if (const auto *device = dynamic_cast<const DeviceError *>(&error))
        return device->message();
    return ServiceTexts::unexpectedError(QString::fromLocal8Bit(error.what()));
}

void printStartupMessage(const QString &text)
{
    std::fprintf(stderr, "brisolva: %s\n", text.toLocal8Bit().constData());
}
