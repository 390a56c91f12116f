// When the program last ran: a stamp beside the record of what is on, set at the start, at each
// switching on and at each change of what the channels are to do, and at the stop. A start
// that finds it knows that a switching after the stamp came while no program ran, which is what
// CatchUp makes up; a killed run leaves the stamp of its last switching.
#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The stamp that belongs to the record of what is on at recordPath (see onRecordPath): "ran.json"
// beside "on.json", "ran-KEY.json" beside "on-KEY.json".
QString runStampPath(const QString &recordPath);

// The wall-clock milliseconds since the epoch the stamp at path holds; none when there is none,
// or it cannot be read or trusted. Blocks on the disk.
std::optional<qint64> readRunStamp(const QString &path);

// Replaces the stamp at once and atomically (see replaceRecordFile); why it failed.
std::optional<QString> writeRunStamp(const QString &path, qint64 msecsSinceEpoch);

// Writes the stamp on a thread of its own, so that no caller waits for the disk; only the latest
// requested stamp is written.
class RunStampWriter
{
public:
    // report: told each failure once until a write succeeds again, on the writer's thread.
    RunStampWriter(QString path, std::function<void(const QString &message)> report);
    ~RunStampWriter();
    RunStampWriter(const RunStampWriter &) = delete;
    RunStampWriter &operator=(const RunStampWriter &) = delete;

    void request(qint64 msecsSinceEpoch);
    // Waits up to timeout for what was requested to be written; true once it is.
    bool flush(std::chrono::milliseconds timeout);

private:
    struct Shared;
    // Shared with the thread, which may outlive the writer on a disk that hangs.
    std::shared_ptr<Shared> m_shared;
};
