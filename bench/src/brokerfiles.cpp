#include "brokerfiles.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

void writeBrokerDevicesFile(const QString &configHome, quint16 port, const QByteArray &clientId,
                            const QByteArray &commandTopic)
{
    QDir().mkpath(QDir(configHome).filePath(QStringLiteral("Brisolva")));
    QFile file(QDir(configHome).filePath(QStringLiteral("Brisolva/devices.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the program's devices file");
    // A client id of its own for each configuration: two programs with the same one would throw
    // each other off the broker.
    file.write(QStringLiteral("[broker]\n"
                              "host = 127.0.0.1\n"
                              "port = %1\n"
                              "client_id = %2\n"
                              "\n"
                              "[device %3]\n"
                              "command_topic = %4\n"
                              "payload_on = %5\n"
                              "payload_off = OFF\n")
                   .arg(port)
                   .arg(QString::fromUtf8(clientId), QLatin1String(kBrokerDeviceName),
                        QString::fromUtf8(commandTopic), QLatin1String(kBrokerOnPayload))
                   .toUtf8());
}

StoredChannels brokerChannels(int minute, int onSeconds)
{
    const QString minuteText = QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
    const QString seconds = QString::number(onSeconds);
    return {StoredChannel{QLatin1String(kBrokerDeviceName), minuteText, seconds},
            StoredChannel{std::nullopt, minuteText, seconds}};
}

QString laggingTimeZone(int lagSeconds)
{
    // POSIX TZ counts the offset west of UTC, so a positive one is behind it.
    return QStringLiteral("BEN+0:00:%1").arg(lagSeconds, 2, 10, QLatin1Char('0'));
}
