// The file operations under the record of what is on, one file per platform. Neither follows a
// link planted at the record or beside it: whoever can write in the state folder must not turn
// the record into a write to some other file of the user's, or a read of one.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct RecordFileContent
{
    enum class Kind
    {
        Missing,    // nothing at the path
        Read,       // bytes holds the content
        TooLarge,   // larger than the limit; nothing read
        Link,       // a symbolic link, not followed
        NotAFile,   // a folder, a pipe, a device: reason says which
        Unreadable, // could not be opened or read: reason says why
    };
    Kind kind = Kind::Missing;
    QByteArray bytes;
    QString reason; // Swedish, or the system's words
};

// The content of path when it is a regular file of at most limit bytes. Never waits for a writer
// of a named pipe.
RecordFileContent readRecordFile(const QString &path, qint64 limit);

// Writes content aside as "<path>.XXXXXX" (a new file, never an existing one), syncs it, renames
// it over path and syncs the folder, so that a kill or a power cut at any instant leaves either
// the old file or the new one. A link at path is replaced, not written through. Makes the folder
// when it is missing. Returns why it failed; the old file is then still in place, or the new one
// when only the last sync of the folder failed.
std::optional<QString> replaceRecordFile(const QString &path, const QByteArray &content);

// Renames from (a file or a link, which is moved itself) to to, replacing what is there; why it
// failed.
std::optional<QString> moveRecordFile(const QString &from, const QString &to);
