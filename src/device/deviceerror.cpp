#include "deviceerror.h"

#include "devicetexts.h"

DeviceError::DeviceError(QString file, QString function, QString reason)
    : m_file(std::move(file)), m_function(std::move(function)), m_reason(std::move(reason)),
      m_what(message().toUtf8())
{
}

QString DeviceError::message() const
{
    return DeviceTexts::unusable(m_file, m_function, m_reason);
}
