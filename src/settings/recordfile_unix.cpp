#include "recordfile.h"

#include "settingstexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A file system that cannot sync says so with EINVAL: there is nothing more to do.
bool synced(int descriptor)
{
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

bool writeAll(int descriptor, const QByteArray &content)
{
    const char *next = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

std::optional<QString> syncFolder(const QString &folder)
{
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return SettingsTexts::folderNotOpened(native(folder), qt_error_string(errno));
    const bool ok = synced(descriptor);
    const int syncError = errno;
    ::close(descriptor);
    if (!ok)
        return SettingsTexts::folderNotSynced(native(folder), qt_error_string(syncError));
    return std::nullopt;
}

RecordFileContent notAFile(const struct stat &status)
{
    return {RecordFileContent::Kind::NotAFile,
            {},
            S_ISDIR(status.st_mode) ? SettingsTexts::isAFolder()
                                    : SettingsTexts::notARegularFile()};
}
} // namespace

RecordFileContent readRecordFile(const QString &path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [](int error) {
        return RecordFileContent{RecordFileContent::Kind::Unreadable, {}, qt_error_string(error)};
    };
    struct stat status = {};
    // A file in a folder's place (ENOTDIR) holds no record either; the writer tells of it.
    if (::lstat(name.constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RecordFileContent{} : failed(errno);
    if (S_ISLNK(status.st_mode))
        return {RecordFileContent::Kind::Link, {}, {}};
    // Opening a named pipe would wait for a writer, a device may act on an open.
    if (!S_ISREG(status.st_mode))
        return notAFile(status);
    // What was looked at may have been replaced since: the open decides.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ELOOP)
            return {RecordFileContent::Kind::Link, {}, {}};
        return errno == ENOENT ? RecordFileContent{} : failed(errno);
    }
    RecordFileContent content;
    if (::fstat(descriptor, &status) != 0) {
        content = failed(errno);
    } else if (!S_ISREG(status.st_mode)) {
        content = notAFile(status);
    } else if (status.st_size > limit) {
        content.kind = RecordFileContent::Kind::TooLarge;
    } else {
        // One byte more than allowed tells a file that grew since its size was looked at.
        QByteArray bytes(limit + 1, Qt::Uninitialized);
        qsizetype got = 0;
        int error = 0;
        while (got < bytes.size()) {
            const ssize_t read = ::read(descriptor, bytes.data() + got, size_t(bytes.size() - got));
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                error = errno;
            if (read <= 0)
                break;
            got += read;
        }
        if (error != 0) {
            content = failed(error);
        } else if (got > limit) {
            content.kind = RecordFileContent::Kind::TooLarge;
        } else {
            bytes.truncate(got);
            content = {RecordFileContent::Kind::Read, std::move(bytes), {}};
        }
    }
    ::close(descriptor);
    return content;
}

std::optional<QString> replaceRecordFile(const QString &path, const QByteArray &content)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return SettingsTexts::folderNotMade(native(folder));
    // mkostemp makes a new file with O_EXCL, which fails on a link left at its name rather than
    // follow it.
    QByteArray aside = QFile::encodeName(path) + ".XXXXXX";
    const int descriptor = ::mkostemp(aside.data(), O_CLOEXEC);
    if (descriptor < 0)
        return SettingsTexts::asideNotMade(native(folder), qt_error_string(errno));
    const auto fail = [&](const QString &reason) {
        ::close(descriptor);
        ::unlink(aside.constData());
        return std::optional<QString>(reason);
    };
    if (!writeAll(descriptor, content))
        return fail(qt_error_string(errno));
    // Renamed over the old record unsynced, the data might never reach the disk and leave
    // nothing after a power cut.
    if (!synced(descriptor))
        return fail(SettingsTexts::fileNotSynced(qt_error_string(errno)));
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(aside.constData());
        return qt_error_string(error);
    }
    // rename replaces a link at path itself, never what it points to.
    if (::rename(aside.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(aside.constData());
        return qt_error_string(error);
    }
    // The rename is a change of the folder.
    return syncFolder(folder);
}

std::optional<QString> moveRecordFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return qt_error_string(errno);
    return std::nullopt;
}
