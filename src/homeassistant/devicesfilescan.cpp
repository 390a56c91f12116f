#include "devicesfilescan.h"

#include "configpaths.h"

#include <QDir>
#include <QFile>

namespace {
constexpr qint64 kLargestFile = 1024 * 1024;
constexpr char kHeader[] = "[homeassistant]";
} // namespace

// The library's own rule, so that both read the same file on every platform.
QString devicesFilePath()
{
    return QString::fromLocal8Bit(devicesfile::devicesFilePath());
}

bool asksForHomeAssistant(const QString &devicesFile)
{
    QFile file(devicesFile);
    if (devicesFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kLargestFile);
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + start, end - start);
        while (!line.isEmpty() &&
               (line.front() == ' ' || line.front() == '\t' || line.front() == '\r' ||
                line.front() == '\f' || line.front() == '\v'))
            line = line.sliced(1);
        if (line.startsWith(kHeader))
            return true;
        start = end + 1;
    }
    return false;
}
