#include "onrecord.h"

#include "channelinfo.h"
#include "recordfile.h"
#include "settingskeys.h"
#include "settingslocation.h"
#include "settingstexts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#ifdef Q_OS_WIN
#include <QSettings>
#endif

#include <condition_variable>
#include <limits>
#include <mutex>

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
    const auto inEntry = [number](const QString &problem) {
        return failed(SettingsTexts::recordEntry(number, problem));
    };
    if (!value.isObject())
        return inEntry(SettingsTexts::entryNotAnObject());
    const QJsonObject object = value.toObject();
    const auto whole = [&](QLatin1String key) { return wholeNumber(object.value(key)); };
    const auto notWhole = [&](QLatin1String key) {
        return inEntry(SettingsTexts::notAWholeNumber(key));
    };

    const auto channel = whole(kChannelKey);
    if (!channel)
        return notWhole(kChannelKey);
    if (*channel < 0 || *channel >= kChannels)
        return inEntry(SettingsTexts::noSuchChannel(*channel));
    const auto deviceId = whole(kDeviceIdKey);
    if (!deviceId)
        return notWhole(kDeviceIdKey);
    if (*deviceId < std::numeric_limits<qint32>::min() ||
        *deviceId > std::numeric_limits<qint32>::max())
        return inEntry(SettingsTexts::idBeyond32Bits(*deviceId));
    const QJsonValue name = object.value(kDeviceNameKey);
    if (!name.isString())
        return inEntry(SettingsTexts::notAText(kDeviceNameKey));
    std::optional<qint64> times[2];
    const QLatin1String timeKeys[2] = {kOnSinceKey, kOffDueKey};
    for (int i = 0; i < 2; ++i) {
        times[i] = whole(timeKeys[i]);
        if (!times[i])
            return notWhole(timeKeys[i]);
        if (*times[i] < 0 || *times[i] > kLatestTime)
            return inEntry(SettingsTexts::timeOutOfRange(timeKeys[i]));
    }

    OnEntryKind kind = OnEntryKind::On;
    if (const QJsonValue kindValue = object.value(kKindKey); !kindValue.isUndefined()) {
        if (kindValue == QJsonValue(kAheadKind))
            kind = OnEntryKind::Ahead;
        else if (kindValue == QJsonValue(kOffSentKind))
            kind = OnEntryKind::OffSent;
        else
            return inEntry(SettingsTexts::unknownKind(kKindKey, kAheadKind, kOffSentKind));
    }
    // A switching is recorded with its off due at most the longest on-time after its on: an
    // entry beyond that was not written by a run, and would keep a device counted on for hours.
    const qint64 onFor = *times[1] - *times[0];
    const qint64 longest = (kChannelInfo.at(*channel).highestDuration + 1) * qint64(1000);
    if (onFor < 0)
        return inEntry(SettingsTexts::offBeforeOn(kOffDueKey, kOnSinceKey));
    if (onFor > longest)
        return inEntry(SettingsTexts::onTooLong(kOffDueKey, onFor, kOnSinceKey, longest));
    entry = {int(*channel), qint32(*deviceId), name.toString(), *times[0], *times[1], kind};
    return {};
}

Decoded decode(const QByteArray &content)
{
    if (content.trimmed().isEmpty())
        return failed(SettingsTexts::recordEmpty());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError)
        return failed(SettingsTexts::recordNotValidJson(error.errorString(), error.offset));
    if (!document.isObject())
        return failed(SettingsTexts::recordNotAnObject());
    const QJsonObject record = document.object();

    const auto version = wholeNumber(record.value(kVersionKey));
    if (!version)
        return failed(SettingsTexts::notAWholeNumber(kVersionKey));
    if (*version > kOnRecordVersion)
        return failed(SettingsTexts::versionTooNew(*version, kOnRecordVersion));
    if (*version < 1)
        return failed(SettingsTexts::noSuchVersion(*version));

    const QJsonValue list = record.value(kEntriesKey);
    if (!list.isArray())
        return failed(SettingsTexts::notAList(kEntriesKey));
    const QJsonArray values = list.toArray();
    // Devices whose off was sent are named besides the channels' own.
    const auto channels = std::count_if(values.begin(), values.end(), [](const QJsonValue &value) {
        return value.toObject().value(kKindKey) != QJsonValue(kOffSentKind);
    });
    if (channels > kChannels)
        return failed(SettingsTexts::tooManyEntries(channels));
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
            return failed(SettingsTexts::channelTwice(entry.channel));
        seen[entry.channel] = true;
        decoded.entries.append(entry);
    }
    return decoded;
}

QString setAside(const QString &path, const QString &problem)
{
    const QString bad = path + QStringLiteral(".bad");
    if (const std::optional<QString> failure = moveRecordFile(path, bad)) {
        return SettingsTexts::recordNotSetAside(native(path), problem, native(bad), *failure);
    }
    return SettingsTexts::recordSetAside(native(path), problem, native(bad));
}

// A write goes aside as "<name>.XXXXXX" and is renamed over the record: a write killed before
// the rename leaves one.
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

// A file's path by its folder's real path: two programs whose paths lead to one lock file by
// different ways (a linked folder) name it alike, and so share a record as they share the lock.
QString sameWhereverReached(const QString &file)
{
    const QFileInfo info(file);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
                           info.fileName());
}

// The store a user gets with the folders where they are by default keeps the record's first
// name, on.json, which records written before there was one record per store are under. The
// state folder must be the default one of the same home too: two homes sharing one
// XDG_STATE_HOME each have a store of their own.
bool isUsersOwnStore(const QString &lock, const QString &stateBase)
{
#ifdef Q_OS_WIN
    Q_UNUSED(stateBase);
    const QSettings usersOwn(QSettings::NativeFormat, QSettings::UserScope, kApplicationName,
                             kApplicationName);
    return lock == sameWhereverReached(instanceLockFile(usersOwn.fileName()));
#else
    const QString home = QDir::homePath();
    const auto folder = [](const QString &path) {
        const QString real = QFileInfo(path).canonicalFilePath();
        return real.isEmpty() ? QDir::cleanPath(path) : real;
    };
    const QString usersOwn = home + QStringLiteral("/.config/") + kApplicationName +
                             QLatin1Char('/') + kApplicationName + QStringLiteral(".ini");
    return lock == sameWhereverReached(instanceLockFile(usersOwn)) &&
           folder(stateBase) == folder(home + QStringLiteral("/.local/state"));
#endif
}
} // namespace

QString onRecordPath(const QString &settingsFile)
{
#ifdef Q_OS_WIN
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString base = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    // The XDG rule: a relative path is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
#endif
    QString name = QStringLiteral("on.json");
    const QString lock = sameWhereverReached(instanceLockFile(settingsFile));
    if (!isUsersOwnStore(lock, base)) {
        const QByteArray key =
            QCryptographicHash::hash(QFile::encodeName(lock), QCryptographicHash::Sha256).toHex();
        name = QStringLiteral("on-%1.json").arg(QString::fromLatin1(key.left(16)));
    }
    return QDir::cleanPath(base + QLatin1Char('/') + kApplicationName + QLatin1Char('/') + name);
}

LeftOver readLeftOver(const QString &path)
{
    removeUnfinishedWrites(path);
    const RecordFileContent file = readRecordFile(path, kOnRecordSizeLimit);
    const auto unreadable = [&](const QString &reason) {
        return LeftOver{{}, SettingsTexts::recordUnreadable(native(path), reason)};
    };
    switch (file.kind) {
    case RecordFileContent::Kind::Missing:
        return {};
    case RecordFileContent::Kind::NotAFile:
    case RecordFileContent::Kind::Unreadable:
        return unreadable(file.reason);
    case RecordFileContent::Kind::Link:
        return {{}, setAside(path, SettingsTexts::recordIsALink())};
    case RecordFileContent::Kind::TooLarge:
        return {{}, setAside(path, SettingsTexts::recordTooLarge(kOnRecordSizeLimit / 1024))};
    case RecordFileContent::Kind::Read:
        break;
    }
    Decoded decoded = decode(file.bytes);
    if (!decoded.problem.isEmpty())
        return {{}, setAside(path, decoded.problem)};
    return {std::move(decoded.entries), {}};
}

std::optional<QString> writeOnRecord(const QString &path, const OnEntries &entries)
{
    return replaceRecordFile(path, encode(entries));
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
                tell(SettingsTexts::recordNotWritten(native(path), *failure));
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
