#include "savefailure.h"

#include "settingstexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SaveFailure saveFailure(const QString &file, const QString &reason)
{
    return {SettingsTexts::saveFailed(QDir::toNativeSeparators(file), reason)};
}

QString errorReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return SettingsTexts::permissionDenied();
    case EROFS:
        return SettingsTexts::readOnlyFileSystem();
    case ENOSPC:
        return SettingsTexts::diskFull();
#ifdef EDQUOT
    case EDQUOT:
        return SettingsTexts::quotaExceeded();
#endif
    case EISDIR:
        return SettingsTexts::isAFolder();
    case ENOTDIR:
        return SettingsTexts::pathThroughAFile();
    case ENAMETOOLONG:
        return SettingsTexts::nameTooLong();
    case ENOENT:
        return SettingsTexts::folderMissing();
    case EIO:
        return SettingsTexts::diskError();
    case ELOOP:
        return SettingsTexts::tooManyLinks();
    default:
        return SettingsTexts::unexpectedError(error, QString::fromLocal8Bit(std::strerror(error)));
    }
}

#ifdef Q_OS_UNIX
namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The folder made as QDir::mkpath would, but with the reason when a step fails.
std::optional<QString> makeFolder(const QString &folder)
{
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        const QByteArray encoded = QFile::encodeName(path);
        struct stat status;
        if (::stat(encoded.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return SettingsTexts::notAFolder(native(path));
            continue;
        }
        if (errno != ENOENT || (::mkdir(encoded.constData(), 0777) != 0 && errno != EEXIST))
            return SettingsTexts::folderNotMade(native(path), errorReason(errno));
    }
    return std::nullopt;
}

// What a save does in the folder: a new file beside the old one, written and synced, then renamed
// over it. The trial file is removed again.
std::optional<QString> tryWritingIn(const QString &folder, const QString &fileName)
{
    QByteArray name =
        QFile::encodeName(QDir(folder).filePath(fileName + QStringLiteral(".XXXXXX")));
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return SettingsTexts::folderNotWritable(native(folder));
        return errorReason(error);
    }
    // Enough to need new blocks on a full disk, which an empty file does not.
    const QByteArray block(64 * 1024, '\n');
    int error = 0;
    if (::write(fd, block.constData(), size_t(block.size())) != block.size() || ::fsync(fd) != 0)
        error = errno ? errno : ENOSPC;
    if (::close(fd) != 0 && !error)
        error = errno;
    ::unlink(name.constData());
    if (error)
        return errorReason(error);
    return std::nullopt;
}
} // namespace

QString whyNotWritable(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    if (const std::optional<QString> reason = makeFolder(folder))
        return *reason;
    const QByteArray encoded = QFile::encodeName(info.absoluteFilePath());
    struct stat status;
    if (::stat(encoded.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return SettingsTexts::folderInTheFilesPlace();
        if (::access(encoded.constData(), W_OK) != 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM)
                return SettingsTexts::fileReadOnly();
            return errorReason(error);
        }
    }
    if (const std::optional<QString> reason = tryWritingIn(folder, info.fileName()))
        return *reason;
    return SettingsTexts::notWritten();
}
#else
QString whyNotWritable(const QString &file)
{
    const QFileInfo info(file);
    // The nearest folder on the way that is there, or a file in a folder's place.
    for (QFileInfo up(info.absolutePath());; up = QFileInfo(up.absolutePath())) {
        if (up.exists()) {
            if (!up.isDir())
                return SettingsTexts::notAFolder(QDir::toNativeSeparators(up.absoluteFilePath()));
            break;
        }
        if (up.isRoot() || up.absolutePath() == up.absoluteFilePath())
            break;
    }
    if (!QDir().mkpath(info.absolutePath()))
        return SettingsTexts::folderNotMade(QDir::toNativeSeparators(info.absolutePath()));
    if (info.isDir())
        return SettingsTexts::folderInTheFilesPlace();
    QSaveFile probe(info.absoluteFilePath());
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return SettingsTexts::notWritten();
}
#endif
