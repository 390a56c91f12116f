#include "instanceid.h"

#include "homeassistanttexts.h"
#include "newfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

namespace {

constexpr qint64 kLongestFile = 256;

QString readId(const QString &path, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem =
            HomeAssistantTexts::idUnreadable(QDir::toNativeSeparators(path), file.errorString());
        return {};
    }
    const QString id = QString::fromUtf8(file.read(kLongestFile)).trimmed();
    if (!validInstanceId(id)) {
        problem = HomeAssistantTexts::idInvalid(QDir::toNativeSeparators(path));
        return {};
    }
    return id;
}

} // namespace

bool validInstanceId(const QString &id)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return valid.match(id).hasMatch();
}

InstanceId instanceId(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("instance-id"));
    InstanceId result;
    if (QFile::exists(path)) {
        result.id = readId(path, result.problem);
        return result;
    }
    const auto cannot = [&](const QString &reason) {
        result.problem = HomeAssistantTexts::idUnwritable(QDir::toNativeSeparators(path), reason);
        return result;
    };
    if (!QDir().mkpath(folder))
        return cannot(HomeAssistantTexts::folderNotMade());

    const quint64 random = QRandomGenerator::system()->generate64();
    const QString id = QStringLiteral("%1").arg(random, 16, 16, QLatin1Char('0'));
    QTemporaryFile draft(path + QStringLiteral(".XXXXXX"));
    if (!draft.open())
        return cannot(draft.errorString());
    const QByteArray line = id.toLatin1() + '\n';
    if (draft.write(line) != line.size() || !draft.flush() || !syncToDisk(draft))
        return cannot(draft.errorString());
    if (const int placed = placeOnce(draft, path); placed != 0) {
        if (placed != EEXIST)
            return cannot(QString::fromLocal8Bit(std::strerror(placed)));
        // Made meanwhile: that one counts.
        result.id = readId(path, result.problem);
        return result;
    }
    syncFolder(folder);
    result.id = id;
    return result;
}
