#pragma once

#include <QCoreApplication>
#include <QString>

// Every text of the command line, the instance lock and start-up that a user sees, in Swedish as
// the program writes it.
class ServiceTexts
{
    Q_DECLARE_TR_FUNCTIONS(ServiceTexts)

public:
    // The command line: a refusal is its reason, followed by refusedHint().
    static QString refusedHint();
    static QString missingValue(const QString &option);
    static QString valueNotTaken(const QString &option);
    static QString unknownOption(const QString &option);
    static QString unknownArgument(const QString &argument);
    static QString windowOnly(const QString &option);
    static QString description();
    static QString windowDescription();
    static QString helpOption();
    static QString versionOption();
    static QString headlessOption();
    static QString usage(const QString &program);
    static QString options();
    static QString version(const QString &version);

    // Another program on the same settings.
    static QString lockNotMade(const QString &lockFile);
    static QString heldBy(qint64 pid, const QString &host);
    static QString heldInLockFile(const QString &lockFile);
    static QString alreadyRunning(const QString &holder, const QString &stop);

    static QString unexpectedError(const QString &what);
};
