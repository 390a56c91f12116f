#pragma once

#include <QCoreApplication>
#include <QString>

// Every text about the settings file that a user sees, in Swedish as the program writes it.
// Paths come in as they are to be shown (native separators).
class SettingsTexts
{
    Q_DECLARE_TR_FUNCTIONS(SettingsTexts)

public:
    static QString saveFailed(const QString &file, const QString &reason);
    // A file that could not be read and was written anew; the old bytes are kept beside it.
    static QString unreadableReplaced(const QString &file, const QString &keptCopy);

    // Reasons.
    static QString permissionDenied();
    static QString readOnlyFileSystem();
    static QString diskFull();
    static QString quotaExceeded();
    static QString isAFolder();
    static QString pathThroughAFile();
    static QString nameTooLong();
    static QString folderMissing();
    static QString diskError();
    static QString tooManyLinks();
    static QString unexpectedError(int error, const QString &systemText);
    static QString notAFolder(const QString &path);
    static QString folderNotMade(const QString &path, const QString &reason);
    static QString folderNotMade(const QString &path);
    static QString folderNotWritable(const QString &folder);
    static QString folderInTheFilesPlace();
    static QString fileReadOnly();
    static QString notWritten();
    static QString unreadableNotKept(const QString &keptCopy, const QString &reason);
    static QString notARegularFile();
    // Why a settings file cannot be read.
    static QString fileMissing();
    static QString notOpenedForReading();
    static QString fileEmpty();
    static QString savedAsUtf16();
    static QString hasNulls();
    static QString notUtf8();
    static QString notIni();
    static QString folderNotOpened(const QString &folder, const QString &reason);
    static QString folderNotSynced(const QString &folder, const QString &reason);
    static QString fileNotSynced(const QString &reason);
    static QString asideNotMade(const QString &folder, const QString &reason);
    static QString linkNotRemoved(const QString &link);
    static QString notRenamed();

    // The record of what is on (see OnRecordWriter), and why one is not trusted.
    static QString recordUnreadable(const QString &file, const QString &reason);
    static QString recordNotWritten(const QString &file, const QString &reason);
    // The stamp of when the program last ran (see RunStampWriter).
    static QString runStampUnwritable(const QString &file, const QString &reason);
    static QString recordSetAside(const QString &file, const QString &problem,
                                  const QString &setAsideAs);
    static QString recordNotSetAside(const QString &file, const QString &problem,
                                     const QString &setAsideAs, const QString &reason);
    static QString recordIsALink();
    static QString recordTooLarge(qint64 kib);
    static QString recordEmpty();
    static QString recordNotValidJson(const QString &error, qint64 offset);
    static QString recordNotAnObject();
    static QString versionTooNew(qint64 version, qint64 readable);
    static QString noSuchVersion(qint64 version);
    static QString tooManyEntries(qint64 count);
    static QString channelTwice(qint64 channel);
    // A problem of one entry (counted from 1), one of those below.
    static QString recordEntry(int number, const QString &problem);
    static QString entryNotAnObject();
    // key is the JSON key, as the file has it.
    static QString notAWholeNumber(const QString &key);
    static QString notAList(const QString &key);
    static QString notAText(const QString &key);
    static QString noSuchChannel(qint64 channel);
    static QString idBeyond32Bits(qint64 id);
    static QString timeOutOfRange(const QString &key);
    static QString unknownKind(const QString &key, const QString &one, const QString &other);
    static QString offBeforeOn(const QString &offKey, const QString &onKey);
    static QString onTooLong(const QString &offKey, qint64 ms, const QString &onKey,
                             qint64 longest);
};
