#include "runstamp.h"

#include "recordfile.h"
#include "settingstexts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
constexpr qint64 kStampSizeLimit = 1024;
constexpr int kStampVersion = 1;
const QString kRanKey = QStringLiteral("ranAtMs");
const QString kVersionKey = QStringLiteral("version");
} // namespace

QString runStampPath(const QString &recordPath)
{
    const QFileInfo record(recordPath);
    const QString name = record.fileName();
    const QString stamp = name.startsWith(QLatin1String("on")) ? QStringLiteral("ran") + name.mid(2)
                                                               : name + QStringLiteral(".ran");
    return record.dir().filePath(stamp);
}

std::optional<qint64> readRunStamp(const QString &path)
{
    const RecordFileContent content = readRecordFile(path, kStampSizeLimit);
    if (content.kind != RecordFileContent::Kind::Read)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(content.bytes).object();
    const QJsonValue ran = object.value(kRanKey);
    if (object.value(kVersionKey).toInt() != kStampVersion || !ran.isDouble())
        return std::nullopt;
    const double ms = ran.toDouble();
    // Whole milliseconds within what a double holds exactly.
    if (ms < 0 || ms > 9007199254740992.0 || ms != double(qint64(ms)))
        return std::nullopt;
    return qint64(ms);
}

std::optional<QString> writeRunStamp(const QString &path, qint64 msecsSinceEpoch)
{
    const QJsonObject object{{kVersionKey, kStampVersion}, {kRanKey, double(msecsSinceEpoch)}};
    return replaceRecordFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

struct RunStampWriter::Shared
{
    QString path;
    std::function<void(const QString &)> report;
    std::mutex mutex;
    std::condition_variable written;
    std::optional<qint64> wanted;
    bool busy = false;
    std::optional<QString> lastFailure;
    bool closed = false; // the writer is gone: nothing more is reported
};

RunStampWriter::RunStampWriter(QString path, std::function<void(const QString &)> report)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->path = std::move(path);
    m_shared->report = std::move(report);
}

RunStampWriter::~RunStampWriter()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        // Not yet begun: dropped, as the record's writer drops it.
        m_shared->wanted.reset();
    }
    // A write under way is waited for a while; on a disk that hangs it ends on its own.
    flush(std::chrono::seconds(2));
    const std::lock_guard lock(m_shared->mutex);
    m_shared->closed = true;
}

void RunStampWriter::request(qint64 msecsSinceEpoch)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->wanted = msecsSinceEpoch;
        if (m_shared->busy)
            return;
        m_shared->busy = true;
    }
    std::thread([shared = m_shared] {
        std::unique_lock lock(shared->mutex);
        while (shared->wanted) {
            const qint64 ms = *shared->wanted;
            shared->wanted.reset();
            lock.unlock();
            const std::optional<QString> failure = writeRunStamp(shared->path, ms);
            lock.lock();
            if (failure && failure != shared->lastFailure && shared->report && !shared->closed) {
                lock.unlock();
                shared->report(SettingsTexts::runStampUnwritable(
                    QDir::toNativeSeparators(shared->path), *failure));
                lock.lock();
            }
            shared->lastFailure = failure;
        }
        shared->busy = false;
        shared->written.notify_all();
    }).detach();
}

bool RunStampWriter::flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->written.wait_for(lock, timeout, [this] { return !m_shared->busy; });
}
