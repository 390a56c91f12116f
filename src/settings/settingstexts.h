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
    static QString notARegularFile();
    static QString linkNotRemoved(const QString &path);
    static QString notRenamed();
    static QString folderNotMade(const QString &path, const QString &reason);
    static QString folderNotMade(const QString &path);
    static QString folderNotWritable(const QString &folder);
    static QString folderInTheFilesPlace();
    static QString fileReadOnly();
    static QString notWritten();
    static QString unreadableNotKept(const QString &keptCopy, const QString &reason);
};
