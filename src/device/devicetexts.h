#pragma once

#include <QCoreApplication>
#include <QString>

// Every text about the device library that a user sees, in Swedish as the program writes it.
class DeviceTexts
{
    Q_DECLARE_TR_FUNCTIONS(DeviceTexts)

public:
    // The whole message of a library that cannot be used; function may be empty.
    static QString unusable(const QString &file, const QString &function, const QString &reason);

    // The reasons.
    static QString tooManyDevices(qint32 count, int most);
    static QString wrappedDeviceCount(qint32 count, int most);
    static QString workingDirectorySearch();
    static QString notFound(const QStringList &tried);
    static QString triedInSystemSearch(const QString &name);
    static QString functionMissing();

    // Why the system would not load a library that is there.
    static QString fileTooShort();
    static QString notAnElfFile();
    static QString isAFolder();
    static QString isAProgram();
    static QString wrongBits(int library, int program);
    static QString cannotMap();
    static QString undefinedSymbol(const QString &symbol);
    static QString versionMissing(const QString &version);
    static QString dependencyNotReadable(const QString &dependency);
    static QString dependencyMissing(const QString &dependency);
    static QString otherLoadFailure(const QString &loaderText);
};
