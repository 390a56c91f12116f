#include "startupmessages.h"

#include "deviceerror.h"
#include "logsink.h"
#include "servicetexts.h"

QString startupErrorText(const std::exception &error)
{
    if (const auto *device = dynamic_cast<const DeviceError *>(&error))
        return device->message();
    return ServiceTexts::unexpectedError(QString::fromLocal8Bit(error.what()));
}

void printStartupMessage(const QString &text)
{
    const QByteArray line = "brisolva: " + text.toUtf8() + '\n';
    common::writeUnstampedLine(std::string_view(line.constData(), std::size_t(line.size())));
}
