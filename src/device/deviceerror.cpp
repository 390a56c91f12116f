#include "deviceerror.h"

DeviceError::DeviceError(QString file, QString function, QString reason)
    : m_file(std::move(file)), m_function(std::move(function)), m_reason(std::move(reason)),
      m_what(message().toUtf8())
{
}

QString DeviceError::message() const
{
    QString text = QStringLiteral("Enhetsbiblioteket kan inte användas.\nFil: %1\n").arg(m_file);
    if (!m_function.isEmpty())
        text += QStringLiteral("Funktion: %1\n").arg(m_function);
    return text + QStringLiteral("Orsak: %1").arg(m_reason);
}
