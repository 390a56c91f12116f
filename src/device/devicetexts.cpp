#include "devicetexts.h"

#include <QStringList>

// Arguments go in through one arg() call: a path that holds "%1" is then shown as it is.

QString DeviceTexts::unusable(const QString &file, const QString &function, const QString &reason)
{
    if (function.isEmpty())
        return tr("Enhetsbiblioteket kan inte användas.\nFil: %1\nOrsak: %2").arg(file, reason);
    return tr("Enhetsbiblioteket kan inte användas.\nFil: %1\nFunktion: %2\nOrsak: %3")
        .arg(file, function, reason);
}

QString DeviceTexts::tooManyDevices(qint32 count, int most)
{
    return tr("biblioteket anger %1 enheter; högst %2 kan visas")
        .arg(QString::number(count), QString::number(most));
}

QString DeviceTexts::wrappedDeviceCount(qint32 count, int most)
{
    return tr("biblioteket anger %1 enheter, ett för stort antal som har slagit runt till "
              "negativt; högst %2 kan visas")
        .arg(QString::number(count), QString::number(most));
}

QString DeviceTexts::workingDirectorySearch()
{
    return tr("LD_LIBRARY_PATH har en tom eller relativ del, så systemets sökning skulle ta "
              "biblioteket från arbetsmappen; det används inte");
}

QString DeviceTexts::notFound(const QStringList &tried)
{
    return tr("biblioteket finns inte; sökt: %1").arg(tried.join(QStringLiteral(", ")));
}

QString DeviceTexts::triedInSystemSearch(const QString &name)
{
    return tr("%1 i systemets bibliotekssökväg").arg(name);
}

QString DeviceTexts::functionMissing()
{
    return tr("funktionen saknas i biblioteket");
}

QString DeviceTexts::fileTooShort()
{
    return tr("filen är för kort för att vara ett bibliotek");
}

QString DeviceTexts::notAnElfFile()
{
    return tr("filen är inget bibliotek för Linux (den saknar ELF-huvud)");
}

QString DeviceTexts::isAFolder()
{
    return tr("det är en mapp, inte ett bibliotek");
}

QString DeviceTexts::isAProgram()
{
    return tr("filen är ett program, inte ett bibliotek");
}

QString DeviceTexts::wrongBits(int library, int program)
{
    return tr("biblioteket är byggt för %1 bitar, programmet för %2")
        .arg(QString::number(library), QString::number(program));
}

QString DeviceTexts::cannotMap()
{
    return tr("filen kunde inte läsas in i minnet (ligger den på ett filsystem monterat med "
              "noexec?)");
}

QString DeviceTexts::undefinedSymbol(const QString &symbol)
{
    return tr("biblioteket använder %1, som inget av de laddade biblioteken har").arg(symbol);
}

QString DeviceTexts::versionMissing(const QString &version)
{
    return tr("biblioteket kräver %1, som systemets bibliotek inte har").arg(version);
}

QString DeviceTexts::dependencyNotReadable(const QString &dependency)
{
    return tr("behörighet saknas att läsa %1").arg(dependency);
}

QString DeviceTexts::dependencyMissing(const QString &dependency)
{
    return tr("biblioteket behöver %1, som inte hittas").arg(dependency);
}

QString DeviceTexts::otherLoadFailure(const QString &loaderText)
{
    return tr("systemet kan inte ladda det: %1").arg(loaderText);
}
