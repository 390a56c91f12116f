#include "settingstexts.h"

// Arguments go in through one arg() call: a path that holds "%1" is then shown as it is.

QString SettingsTexts::saveFailed(const QString &file, const QString &reason)
{
    return tr("Inställningarna kunde inte sparas.\nFil: %1\nOrsak: %2").arg(file, reason);
}

QString SettingsTexts::unreadableReplaced(const QString &file, const QString &keptCopy)
{
    return tr("%1 gick inte att tolka; den gamla filen finns kvar som %2").arg(file, keptCopy);
}

QString SettingsTexts::permissionDenied()
{
    return tr("behörighet saknas");
}

QString SettingsTexts::readOnlyFileSystem()
{
    return tr("filsystemet är skrivskyddat");
}

QString SettingsTexts::diskFull()
{
    return tr("disken är full");
}

QString SettingsTexts::quotaExceeded()
{
    return tr("diskkvoten är slut");
}

QString SettingsTexts::isAFolder()
{
    return tr("det är en mapp");
}

QString SettingsTexts::pathThroughAFile()
{
    return tr("en del av sökvägen är en fil, inte en mapp");
}

QString SettingsTexts::nameTooLong()
{
    return tr("namnet är för långt");
}

QString SettingsTexts::folderMissing()
{
    return tr("mappen finns inte");
}

QString SettingsTexts::diskError()
{
    return tr("läs- eller skrivfel på disken");
}

QString SettingsTexts::tooManyLinks()
{
    return tr("för många symboliska länkar i sökvägen");
}

QString SettingsTexts::unexpectedError(int error, const QString &systemText)
{
    return tr("oväntat fel %1 (%2)").arg(QString::number(error), systemText);
}

QString SettingsTexts::notAFolder(const QString &path)
{
    return tr("%1 är en fil, inte en mapp").arg(path);
}

QString SettingsTexts::folderNotMade(const QString &path, const QString &reason)
{
    return tr("mappen %1 kan inte skapas: %2").arg(path, reason);
}

QString SettingsTexts::folderNotMade(const QString &path)
{
    return tr("mappen %1 kan inte skapas").arg(path);
}

QString SettingsTexts::folderNotWritable(const QString &folder)
{
    return tr("behörighet saknas att skriva i mappen %1").arg(folder);
}

QString SettingsTexts::folderInTheFilesPlace()
{
    return tr("på filens plats finns en mapp");
}

QString SettingsTexts::fileReadOnly()
{
    return tr("filen är skrivskyddad (behörighet saknas)");
}

QString SettingsTexts::notWritten()
{
    return tr("filen kunde inte skrivas (är disken full?)");
}

QString SettingsTexts::unreadableNotKept(const QString &keptCopy, const QString &reason)
{
    return tr("filen går inte att tolka och kunde inte sparas undan som %1: %2")
        .arg(keptCopy, reason);
}

QString SettingsTexts::notARegularFile()
{
    return tr("det är ingen vanlig fil");
}

QString SettingsTexts::linkNotRemoved(const QString &path)
{
    return tr("länken %1 kan inte tas bort").arg(path);
}

QString SettingsTexts::notRenamed()
{
    return tr("filen kunde inte byta namn");
}
