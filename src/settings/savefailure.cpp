#include "savefailure.h"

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
    return {QStringLiteral("Inställningarna kunde inte sparas.\nFil: %1\nOrsak: %2")
                .arg(QDir::toNativeSeparators(file), reason)};
}

QString errorReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("behörighet saknas");
    case EROFS:
        return QStringLiteral("filsystemet är skrivskyddat");
    case ENOSPC:
        return QStringLiteral("disken är full");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("diskkvoten är slut");
#endif
    case EISDIR:
        return QStringLiteral("det är en mapp");
    case ENOTDIR:
        return QStringLiteral("en del av sökvägen är en fil, inte en mapp");
    case ENAMETOOLONG:
        return QStringLiteral("namnet är för långt");
    case ENOENT:
        return QStringLiteral("mappen finns inte");
    case EIO:
        return QStringLiteral("läs- eller skrivfel på disken");
    case ELOOP:
        return QStringLiteral("för många symboliska länkar i sökvägen");
    default:
        return QStringLiteral("oväntat fel %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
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
                return QStringLiteral("%1 är en fil, inte en mapp").arg(native(path));
            continue;
        }
        if (errno != ENOENT || (::mkdir(encoded.constData(), 0777) != 0 && errno != EEXIST))
            return QStringLiteral("mappen %1 kan inte skapas: %2")
                .arg(native(path), errorReason(errno));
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
            return QStringLiteral("behörighet saknas att skriva i mappen %1").arg(native(folder));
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
            return QStringLiteral("på filens plats finns en mapp");
        if (::access(encoded.constData(), W_OK) != 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM)
                return QStringLiteral("filen är skrivskyddad (behörighet saknas)");
            return errorReason(error);
        }
    }
    if (const std::optional<QString> reason = tryWritingIn(folder, info.fileName()))
        return *reason;
    return QStringLiteral("filen kunde inte skrivas (är disken full?)");
}
#else
QString whyNotWritable(const QString &file)
{
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("mappen %1 kan inte skapas")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.isDir())
        return QStringLiteral("på filens plats finns en mapp");
    QSaveFile probe(info.absoluteFilePath());
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return QStringLiteral("filen kunde inte skrivas (är disken full?)");
}
#endif
