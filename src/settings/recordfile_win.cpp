#include "recordfile.h"

#include "settingstexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}
} // namespace

RecordFileContent readRecordFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    if (isLink(info))
        return {RecordFileContent::Kind::Link, {}, {}};
    if (!info.exists())
        return {};
    if (!info.isFile())
        return {RecordFileContent::Kind::NotAFile,
                {},
                info.isDir() ? SettingsTexts::isAFolder() : SettingsTexts::notARegularFile()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {RecordFileContent::Kind::Unreadable, {}, file.errorString()};
    if (file.size() > limit)
        return {RecordFileContent::Kind::TooLarge, {}, {}};
    // One byte more than allowed tells a file that grew since its size was looked at.
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        return {RecordFileContent::Kind::Unreadable, {}, file.errorString()};
    if (bytes.size() > limit)
        return {RecordFileContent::Kind::TooLarge, {}, {}};
    return {RecordFileContent::Kind::Read, std::move(bytes), {}};
}

std::optional<QString> replaceRecordFile(const QString &path, const QByteArray &content)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return SettingsTexts::folderNotMade(native(folder));
    // QSaveFile would write through a link into the file it points to.
    if (isLink(QFileInfo(path)) && !QFile::remove(path))
        return SettingsTexts::linkNotRemoved(native(path));
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(content) != content.size() || !file.flush())
        return file.errorString();
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> moveRecordFile(const QString &from, const QString &to)
{
    // QFile::rename never replaces a file, and refuses a link whose target is gone.
    QFile::remove(to);
    if (!QDir().rename(from, to))
        return SettingsTexts::notRenamed();
    return std::nullopt;
}
