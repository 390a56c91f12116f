#include "onrecord.h"

#include "settingskeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
const QLatin1String kVersionKey("version");
const QLatin1String kEntriesKey("on");
const QLatin1String kChannelKey("channel");
const QLatin1String kDeviceIdKey("deviceId");
const QLatin1String kDeviceNameKey("deviceName");
const QLatin1String kOnSinceKey("onSinceMs");
const QLatin1String kOffDueKey("offDueMs");
// Absent for an entry of a device that is on, as in the records of earlier versions.
const QLatin1String kKindKey("kind");
const QLatin1String kAheadKind("ahead");
const QLatin1String kOffSentKind("offSent");

constexpr int kChannels = 2;
// Every whole number up to here is exact in a JSON number, whoever reads the file.
constexpr qint64 kLatestTime = qint64(1) << 53;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray encode(const OnEntries &entries)
{
    QJsonArray list;
    for (const OnEntry &entry : entries) {
        QJsonObject object{{kChannelKey, entry.channel},
                           {kDeviceIdKey, entry.deviceId},
                           {kDeviceNameKey, entry.deviceName},
                           {kOnSinceKey, entry.onSinceMs},
                           {kOffDueKey, entry.offDueMs}};
        if (entry.kind == OnEntryKind::Ahead)
            object.insert(kKindKey, kAheadKind);
        else if (entry.kind == OnEntryKind::OffSent)
            object.insert(kKindKey, kOffSentKind);
        list.append(object);
    }
    return QJsonDocument(QJsonObject{{kVersionKey, kOnRecordVersion}, {kEntriesKey, list}})
        .toJson(QJsonDocument::Indented);
}

// Whole numbers only: 1.5 or "1" are not a channel, an id or a time.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    const qint64 number = value.toInteger(kNone);
    if (number == kNone)
        return std::nullopt;
    return number;
}

struct Decoded
{
    OnEntries entries;
    QString problem; // empty: the entries can be trusted
};

Decoded failed(const QString &problem)
{
    return {{}, problem};
}

Decoded decodeEntry(const QJsonValue &value, int number, OnEntry &entry)
{
    const QString where = QStringLiteral("post %1: ").arg(number);
    if (!value.isObject())
        return failed(where + QStringLiteral("är inget JSON-objekt"));
    const QJsonObject object = value.toObject();
    const auto whole = [&](QLatin1String key) { return wholeNumber(object.value(key)); };
    const auto notWhole = [&](QLatin1String key) {
        return failed(where + QStringLiteral("\"%1\" saknas eller är inget heltal").arg(key));
    };

    const auto channel = whole(kChannelKey);
    if (!channel)
        return notWhole(kChannelKey);
    if (*channel < 0 || *channel >= kChannels)
        return failed(where + QStringLiteral("kanal %1 finns inte (0 eller 1)").arg(*channel));
    const auto deviceId = whole(kDeviceIdKey);
    if (!deviceId)
        return notWhole(kDeviceIdKey);
    if (*deviceId < std::numeric_limits<qint32>::min() ||
        *deviceId > std::numeric_limits<qint32>::max())
        return failed(where + QStringLiteral("enhets-id %1 ryms inte i 32 bitar").arg(*deviceId));
    const QJsonValue name = object.value(kDeviceNameKey);
    if (!name.isString())
        return failed(where +
                      QStringLiteral("\"%1\" saknas eller är ingen text").arg(kDeviceNameKey));
    std::optional<qint64> times[2];
    const QLatin1String timeKeys[2] = {kOnSinceKey, kOffDueKey};
    for (int i = 0; i < 2; ++i) {
        times[i] = whole(timeKeys[i]);
        if (!times[i])
            return notWhole(timeKeys[i]);
        if (*times[i] < 0 || *times[i] > kLatestTime)
            return failed(where +
                          QStringLiteral("\"%1\" ligger utanför 0 till 2^53 ms").arg(timeKeys[i]));
    }
    OnEntryKind kind = OnEntryKind::On;
    if (const QJsonValue kindValue = object.value(kKindKey); !kindValue.isUndefined()) {
        if (kindValue == QJsonValue(kAheadKind))
            kind = OnEntryKind::Ahead;
        else if (kindValue == QJsonValue(kOffSentKind))
            kind = OnEntryKind::OffSent;
        else
            return failed(where + QStringLiteral("\"%1\" är varken \"%2\" eller \"%3\"")
                                      .arg(kKindKey, kAheadKind, kOffSentKind));
    }
    entry = {int(*channel), qint32(*deviceId), name.toString(), *times[0], *times[1], kind};
    return {};
}

Decoded decode(const QByteArray &content)
{
    if (content.trimmed().isEmpty())
        return failed(QStringLiteral("den är tom"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError)
        return failed(QStringLiteral("den är inte giltig JSON (%1 vid byte %2)")
                          .arg(error.errorString())
                          .arg(error.offset));
    if (!document.isObject())
        return failed(QStringLiteral("den är inget JSON-objekt"));
    const QJsonObject record = document.object();

    const auto version = wholeNumber(record.value(kVersionKey));
    if (!version)
        return failed(QStringLiteral("\"%1\" saknas eller är inget heltal").arg(kVersionKey));
    if (*version > kOnRecordVersion)
        return failed(QStringLiteral("version %1 är nyare än det här programmet kan läsa (%2)")
                          .arg(*version)
                          .arg(kOnRecordVersion));
    if (*version < 1)
        return failed(QStringLiteral("version %1 finns inte").arg(*version));

    const QJsonValue list = record.value(kEntriesKey);
    if (!list.isArray())
        return failed(QStringLiteral("\"%1\" saknas eller är ingen lista").arg(kEntriesKey));
    const QJsonArray values = list.toArray();
    // Devices whose off was sent are named besides the channels' own.
    const auto channels = std::count_if(values.begin(), values.end(), [](const QJsonValue &value) {
        return value.toObject().value(kKindKey) != QJsonValue(kOffSentKind);
    });
    if (channels > kChannels)
        return failed(
            QStringLiteral("den har %1 poster, men det finns bara två kanaler").arg(channels));
    Decoded decoded;
    bool seen[kChannels] = {};
    for (qsizetype i = 0; i < values.size(); ++i) {
        OnEntry entry;
        if (Decoded problem = decodeEntry(values.at(i), int(i + 1), entry);
            !problem.problem.isEmpty())
            return problem;
        if (entry.kind == OnEntryKind::OffSent) {
            decoded.entries.append(entry);
            continue;
        }
        if (seen[entry.channel])
            return failed(QStringLiteral("kanal %1 står två gånger").arg(entry.channel));
        seen[entry.channel] = true;
        decoded.entries.append(entry);
    }
    return decoded;
}

QString setAside(const QString &path, const QString &problem)
{
    const QString bad = path + QStringLiteral(".bad");
    // QFile::rename never replaces a file.
    QFile::remove(bad);
    QFile file(path);
    if (!file.rename(bad)) {
        return QStringLiteral("Tillståndsfilen %1 används inte: %2. Den kunde inte flyttas "
                              "undan till %3: %4")
            .arg(native(path), problem, native(bad), file.errorString());
    }
    return QStringLiteral("Tillståndsfilen %1 används inte: %2. Den har flyttats undan till %3.")
        .arg(native(path), problem, native(bad));
}

// QSaveFile writes aside as "<name>.XXXXXX" and renames that over the record (on Linux it links
// its unnamed file in under that name just before): a write killed before the rename leaves one.
void removeUnfinishedWrites(const QString &path)
{
    const QFileInfo record(path);
    QDir folder = record.dir();
    const QRegularExpression unfinished(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(record.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QStringList names = folder.entryList({record.fileName() + QStringLiteral(".??????")},
                                               QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (unfinished.match(name).hasMatch())
            folder.remove(name);
    }
}

#ifdef Q_OS_UNIX
// A file system that cannot sync says so with EINVAL: there is nothing more to do.
bool synced(int descriptor)
{
    return ::fsync(descriptor) == 0 || errno == EINVAL;
}

std::optional<QString> syncFolder(const QString &folder)
{
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return QStringLiteral("mappen %1 kan inte öppnas: %2")
            .arg(native(folder), qt_error_string(errno));
    const bool ok = synced(descriptor);
    const int syncError = errno;
    ::close(descriptor);
    if (!ok)
        return QStringLiteral("mappen %1 kunde inte föras ut till disken: %2")
            .arg(native(folder), qt_error_string(syncError));
    return std::nullopt;
}
#endif
} // namespace

QString onRecordPath()
{
#ifdef Q_OS_WIN
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString base = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // The XDG rule: a relative path is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
#endif
    return QDir::cleanPath(base + QLatin1Char('/') + kApplicationName + QStringLiteral("/on.json"));
}

LeftOver readLeftOver(const QString &path)
{
    removeUnfinishedWrites(path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    const auto unreadable = [&](const QString &reason) {
        return LeftOver{
            {}, QStringLiteral("Tillståndsfilen %1 kan inte läsas: %2").arg(native(path), reason)};
    };
    // Opening a named pipe would wait for a writer.
    if (!info.isFile())
        return unreadable(info.isDir() ? QStringLiteral("det är en mapp")
                                       : QStringLiteral("det är ingen vanlig fil"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    bool tooLarge = file.size() > kOnRecordSizeLimit;
    QByteArray content;
    if (!tooLarge) {
        // One byte more than allowed tells a file that grew since its size was looked at.
        content = file.read(kOnRecordSizeLimit + 1);
        if (file.error() != QFileDevice::NoError)
            return unreadable(file.errorString());
        tooLarge = content.size() > kOnRecordSizeLimit;
    }
    file.close();
    if (tooLarge)
        return {{},
                setAside(path,
                         QStringLiteral("den är större än %1 KiB").arg(kOnRecordSizeLimit / 1024))};
    Decoded decoded = decode(content);
    if (!decoded.problem.isEmpty())
        return {{}, setAside(path, decoded.problem)};
    return {std::move(decoded.entries), {}};
}

std::optional<QString> writeOnRecord(const QString &path, const OnEntries &entries)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("mappen %1 kan inte skapas").arg(native(folder));
    const QByteArray content = encode(entries);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(content) != content.size() || !file.flush())
        return file.errorString();
#ifdef Q_OS_UNIX
    // QSaveFile syncs before its rename but passes over a failed sync, after which the data may
    // never reach the disk: renamed over the old record, it would leave nothing after a power cut.
    if (!synced(file.handle())) {
        const QString reason = qt_error_string(errno);
        file.cancelWriting();
        return QStringLiteral("filen kunde inte föras ut till disken: %1").arg(reason);
    }
#endif
    if (!file.commit())
        return file.errorString();
#ifdef Q_OS_UNIX
    // The rename is a change of the folder, which QSaveFile leaves unsynced. QSaveFile writes
    // through a symbolic link into the folder of its target.
    const QString target = QFileInfo(path).canonicalFilePath();
    return syncFolder(target.isEmpty() ? folder : QFileInfo(target).absolutePath());
#else
    return std::nullopt;
#endif
}

struct OnRecordWriter::Shared
{
    Shared(QString file, OnRecordWriterOptions options)
        : path(std::move(file)), write(std::move(options.write)), report(std::move(options.report)),
          retryAfter(options.retryAfter), endGrace(options.endGrace)
    {
        if (!report)
            report = [](const QString &message) { qWarning().noquote() << message; };
    }

    void run();
    void tell(const QString &message);

    const QString path;
    const std::function<std::optional<QString>(const QString &, const OnEntries &)> write;
    std::function<void(const QString &)> report;
    const std::chrono::milliseconds retryAfter;
    const std::chrono::milliseconds endGrace;

    std::mutex mutex;
    std::condition_variable changed;
    // Each request counts one up; attempted and written follow it.
    quint64 requested = 0;
    quint64 attempted = 0;
    quint64 written = 0;
    OnEntries pending;
    bool stopping = false;
    bool ended = false;
    // A write is under way: what flush() waits for may be in it (a retry, say).
    bool writing = false;

    // So that the owner can silence the thread before it goes: it waits for a report under way.
    std::mutex reportMutex;
    std::condition_variable reportDone;
    bool reporting = false;
    bool silenced = false;
};

void OnRecordWriter::Shared::tell(const QString &message)
{
    {
        const std::lock_guard lock(reportMutex);
        if (silenced)
            return;
        reporting = true;
    }
    report(message);
    {
        const std::lock_guard lock(reportMutex);
        reporting = false;
    }
    reportDone.notify_all();
}

void OnRecordWriter::Shared::run()
{
    // What the last write left on disk; unknown after a failed one.
    std::optional<OnEntries> onDisk;
    QSet<QString> told;
    std::unique_lock lock(mutex);
    const auto newer = [this] { return stopping || requested != attempted; };
    while (!stopping) {
        if (requested == attempted) {
            if (written == attempted) {
                changed.wait(lock, newer);
                continue;
            }
            if (changed.wait_for(lock, retryAfter, newer))
                continue;
        }
        const quint64 generation = requested;
        const OnEntries entries = pending;
        writing = true;
        lock.unlock();

        std::optional<QString> failure;
        if (onDisk != entries) {
            failure = write(path, entries);
            onDisk.reset();
        }
        if (failure) {
            // A disk that stays full would otherwise repeat itself at every switching.
            if (!told.contains(*failure)) {
                told.insert(*failure);
                tell(QStringLiteral("Tillståndsfilen %1 kan inte skrivas: %2")
                         .arg(native(path), *failure));
            }
        } else {
            onDisk = entries;
            told.clear();
        }

        lock.lock();
        writing = false;
        attempted = generation;
        if (!failure)
            written = generation;
        changed.notify_all();
    }
    ended = true;
    changed.notify_all();
}

OnRecordWriter::OnRecordWriter(QString path, OnRecordWriterOptions options)
    : m_shared(std::make_shared<Shared>(std::move(path), std::move(options)))
{
    m_thread = std::thread([shared = m_shared] { shared->run(); });
}

OnRecordWriter::~OnRecordWriter()
{
    Shared &shared = *m_shared;
    {
        const std::lock_guard lock(shared.mutex);
        shared.stopping = true;
    }
    shared.changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + shared.endGrace;
    // Whatever the report goes to may go with the owner.
    {
        std::unique_lock lock(shared.reportMutex);
        shared.reportDone.wait_until(lock, deadline, [&] { return !shared.reporting; });
        shared.silenced = true;
    }
    std::unique_lock lock(shared.mutex);
    if (shared.changed.wait_until(lock, deadline, [&] { return shared.ended; })) {
        lock.unlock();
        m_thread.join();
    } else {
        // Stuck in the disk: the thread keeps the shared part alive and ends when that returns.
        m_thread.detach();
    }
}

void OnRecordWriter::request(OnEntries entries)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->pending = std::move(entries);
        ++m_shared->requested;
    }
    m_shared->changed.notify_all();
}

bool OnRecordWriter::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_shared->mutex);
    const quint64 target = m_shared->requested;
    m_shared->changed.wait_for(lock, timeout,
                               [&] { return m_shared->attempted >= target && !m_shared->writing; });
    return m_shared->written >= target;
}
