#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A device library that cannot be used. Start-up shows message() to the user and ends.
class DeviceError : public std::exception
{
public:
    DeviceError(QString file, QString function, QString reason);

    const QString &file() const { return m_file; }
    const QString &function() const { return m_function; }
    const QString &reason() const { return m_reason; }

    // Swedish, naming the library file, the function (when there is one) and the reason.
    QString message() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_file;
    QString m_function;
    QString m_reason;
    QByteArray m_what;
};
