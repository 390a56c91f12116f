#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

// Every text of the command line, the instance lock and start-up that a user sees, in Swedish as
// the program writes it.
class ServiceTexts
{
    Q_DECLARE_TR_FUNCTIONS(ServiceTexts)

public:
    // The command line: a refusal is its reason, followed by refusedHint().
    static QString refusedHint(const QString &program = QStringLiteral("brisolva"));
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
    static QString withdrawOption();
    static QString usage(const QString &program);
    static QString options();
    static QString version(const QString &version);

    // Another program on the same settings.
    static QString lockNotMade(const QString &lockFile);
    static QString heldBy(qint64 pid, const QString &host);
    static QString heldInLockFile(const QString &lockFile);
    // stop: the line that tells how to end the other one (stopTheOther).
    static QString alreadyRunning(const QString &holder, const QString &stop);
    // As the platform's user ends a program: kill and systemctl on Linux, the Task Manager on
    // Windows; pid when the lock names one. In servicetexts_<platform>.cpp.
    static QString stopTheOther(std::optional<qint64> pid);

    static QString unexpectedError(const QString &what);
};
