// The record of what is on: for each channel that has a device on (or is about to switch one
// on), which device and until when. A run that is killed leaves it behind, so that the next start
// knows which devices may still be on. It is a small JSON file in the user's state folder, apart
// from the settings, replaced whole at each change; the channels' own state is not in it.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

// What an entry says of its device. Written by a run as its channels switch; a record without the
// field (from an older version) names devices that are on.
enum class OnEntryKind
{
    On,      // switched on by the channel, its off still to come
    Ahead,   // to be switched on at onSinceMs: written before the switching
    OffSent, // switched off, but the library cannot yet say that the off reached the device
};

struct OnEntry
{
    int channel = 0; // 0 or 1
    qint32 deviceId = 0;
    QString deviceName; // any text
    // Wall clock, ms since the epoch, each a whole number from 0 to 2^53.
    qint64 onSinceMs = 0; // when the device went on, or is to go on
    qint64 offDueMs = 0;  // when its off is due
    OnEntryKind kind = OnEntryKind::On;

    friend bool operator==(const OnEntry &, const OnEntry &) = default;
};

// At most one entry per channel, besides any number of OffSent ones (one per device).
using OnEntries = QList<OnEntry>;

// The format this program writes, and the newest it reads.
inline constexpr int kOnRecordVersion = 1;
// A record file larger than this is never read into memory.
inline constexpr qint64 kOnRecordSizeLimit = 64 * 1024;

// Where the record of the settings file settingsFile (as SettingsStore::location() names it) is
// kept: one record per settings file, as there is one instance lock per file, so that a program
// on other settings never takes over the devices of one that runs. In the user's state folder,
// $XDG_STATE_HOME/Brisolva, or ~/.local/state/Brisolva when XDG_STATE_HOME is unset, empty or
// relative (the XDG rule); %LOCALAPPDATA%/Brisolva on Windows. The user's own settings file, with
// both folders where they are by default, has on.json there; any other on-KEY.json, KEY 16 hex
// digits of a hash of its instance lock's path. Worked out from the environment at each call.
QString onRecordPath(const QString &settingsFile);

struct LeftOver
{
    OnEntries entries; // what the record names; empty also when it was not trusted
    // Empty, or (in Swedish) why the record is not used, naming the file, and the file it was
    // moved to when it was set aside.
    QString message;
};

// What a previous run left at path; any thread, blocks on the disk. A missing file is no
// entries and no message. A record that cannot be trusted (cut off, not JSON, wrong types, a
// newer version, entries out of range, an off due more than the channel's longest on-time after
// its on or before it, larger than kOnRecordSizeLimit, a symbolic link, which is never followed)
// gives no entries and is renamed to "<path>.bad", replacing an older one. A file that cannot be
// opened (a folder, no permission) gives no entries and is left where it is. The record itself
// stays in place: it is replaced by the next write, so a caller that must not lose the entries
// keeps them in what it requests until it has dealt with them. Also removes what a write killed
// halfway left beside the record ("<path>.XXXXXX"): call it before a writer of the same file
// starts.
LeftOver readLeftOver(const QString &path);

// The file operation OnRecordWriter uses: makes the folder, writes the record aside, syncs it,
// renames it over path and syncs the folder, so that a kill or a power cut at any instant leaves
// either the old record or the new one; a link at path, or at the name written aside, is never
// written through. Blocks on the disk. Returns why it failed (Swedish or
// the system's words); the old record is then still in place, or the new one when only the last
// sync of the folder failed.
std::optional<QString> writeOnRecord(const QString &path, const OnEntries &entries);

struct OnRecordWriterOptions
{
    // Told each failure, as "Tillståndsfilen FILE kan inte skrivas: REASON", once per reason
    // until a write succeeds again. Called on the writer's thread, never while a lock that
    // request() or flush() takes is held; it must not call flush(). Null: qWarning().
    std::function<void(const QString &message)> report;
    // The file operation (for tests); called on the writer's thread.
    std::function<std::optional<QString>(const QString &path, const OnEntries &entries)> write =
        writeOnRecord;
    // After a failed write, the same record is tried again this long after, unless a newer one
    // is requested first.
    std::chrono::milliseconds retryAfter{2000};
    // How long the destructor waits for a write under way before it leaves the thread behind.
    std::chrono::milliseconds endGrace{2000};
};

// Writes the record on a thread of its own, so that no caller ever waits for the disk. Only the
// latest requested record is written: one requested while a write is under way is written after
// it, and any requested in between are skipped. A record equal to the one last written is not
// written again. Use one writer per file, from one thread (the event thread).
class OnRecordWriter
{
public:
    explicit OnRecordWriter(QString path, OnRecordWriterOptions options = {});
    // Stops the thread. What was requested but not yet begun is dropped (flush() first to keep
    // it); a write under way is waited for up to endGrace, then left to end on its own, after
    // which nothing more is reported.
    ~OnRecordWriter();
    OnRecordWriter(const OnRecordWriter &) = delete;
    OnRecordWriter &operator=(const OnRecordWriter &) = delete;

    // Returns at once, whatever the disk does; entries as OnEntries says (at most one per channel,
    // values in range).
    void request(OnEntries entries);
    // Waits up to timeout for the write of what was requested before the call, and for a retry
    // of it that is under way. True once it is on disk (also when nothing was requested); false
    // when the time ran out or the write failed (reported, and tried again later by the writer on
    // its own).
    bool flush(std::chrono::milliseconds timeout);

private:
    struct Shared;

    // Shared with the thread, which may outlive the writer when it is left behind.
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
