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

QString SettingsTexts::fileMissing()
{
    return tr("den finns inte");
}

QString SettingsTexts::notOpenedForReading()
{
    return tr("den går inte att öppna för läsning");
}

QString SettingsTexts::fileEmpty()
{
    return tr("den är tom");
}

QString SettingsTexts::savedAsUtf16()
{
    return tr("den är sparad som UTF-16; den ska vara UTF-8");
}

QString SettingsTexts::hasNulls()
{
    return tr("den är inte UTF-8-text: den har nolltecken (UTF-16 eller inte text)");
}

QString SettingsTexts::notUtf8()
{
    return tr("den är inte UTF-8-text");
}

QString SettingsTexts::notIni()
{
    return tr("den går inte att tolka som en INI-fil");
}

QString SettingsTexts::notARegularFile()
{
    return tr("det är ingen vanlig fil");
}

QString SettingsTexts::folderNotOpened(const QString &folder, const QString &reason)
{
    return tr("mappen %1 kan inte öppnas: %2").arg(folder, reason);
}

QString SettingsTexts::folderNotSynced(const QString &folder, const QString &reason)
{
    return tr("mappen %1 kunde inte föras ut till disken: %2").arg(folder, reason);
}

QString SettingsTexts::fileNotSynced(const QString &reason)
{
    return tr("filen kunde inte föras ut till disken: %1").arg(reason);
}

QString SettingsTexts::asideNotMade(const QString &folder, const QString &reason)
{
    return tr("filen bredvid kan inte skapas i %1: %2").arg(folder, reason);
}

QString SettingsTexts::linkNotRemoved(const QString &path)
{
    return tr("länken %1 kan inte tas bort").arg(path);
}

QString SettingsTexts::notRenamed()
{
    return tr("filen kunde inte byta namn");
}

QString SettingsTexts::recordUnreadable(const QString &file, const QString &reason)
{
    return tr("Tillståndsfilen %1 kan inte läsas: %2").arg(file, reason);
}

QString SettingsTexts::runStampUnwritable(const QString &file, const QString &reason)
{
    return tr("Stämpeln %1 för när programmet senast körde kan inte skrivas: %2; CatchUp kan "
              "då göra upp ett tillslag som redan gjorts")
        .arg(file, reason);
}

QString SettingsTexts::recordNotWritten(const QString &file, const QString &reason)
{
    return tr("Tillståndsfilen %1 kan inte skrivas: %2").arg(file, reason);
}

QString SettingsTexts::recordSetAside(const QString &file, const QString &problem,
                                      const QString &setAsideAs)
{
    return tr("Tillståndsfilen %1 används inte: %2. Den har flyttats undan till %3.")
        .arg(file, problem, setAsideAs);
}

QString SettingsTexts::recordNotSetAside(const QString &file, const QString &problem,
                                         const QString &setAsideAs, const QString &reason)
{
    return tr("Tillståndsfilen %1 används inte: %2. Den kunde inte flyttas undan till %3: %4")
        .arg(file, problem, setAsideAs, reason);
}

QString SettingsTexts::recordIsALink()
{
    return tr("det är en symbolisk länk, som inte följs");
}

QString SettingsTexts::recordTooLarge(qint64 kib)
{
    return tr("den är större än %1 KiB").arg(QString::number(kib));
}

QString SettingsTexts::recordEmpty()
{
    return fileEmpty();
}

QString SettingsTexts::recordNotValidJson(const QString &error, qint64 offset)
{
    return tr("den är inte giltig JSON (%1 vid byte %2)").arg(error, QString::number(offset));
}

QString SettingsTexts::recordNotAnObject()
{
    return tr("den är inget JSON-objekt");
}

QString SettingsTexts::versionTooNew(qint64 version, qint64 readable)
{
    return tr("version %1 är nyare än det här programmet kan läsa (%2)")
        .arg(QString::number(version), QString::number(readable));
}

QString SettingsTexts::noSuchVersion(qint64 version)
{
    return tr("version %1 finns inte").arg(QString::number(version));
}

QString SettingsTexts::tooManyEntries(qint64 count)
{
    return tr("den har %1 poster, men det finns bara två kanaler").arg(QString::number(count));
}

QString SettingsTexts::channelTwice(qint64 channel)
{
    return tr("kanal %1 står två gånger").arg(QString::number(channel));
}

QString SettingsTexts::recordEntry(int number, const QString &problem)
{
    return tr("post %1: %2").arg(QString::number(number), problem);
}

QString SettingsTexts::entryNotAnObject()
{
    return tr("är inget JSON-objekt");
}

QString SettingsTexts::notAWholeNumber(const QString &key)
{
    return tr("\"%1\" saknas eller är inget heltal").arg(key);
}

QString SettingsTexts::notAList(const QString &key)
{
    return tr("\"%1\" saknas eller är ingen lista").arg(key);
}

QString SettingsTexts::notAText(const QString &key)
{
    return tr("\"%1\" saknas eller är ingen text").arg(key);
}

QString SettingsTexts::noSuchChannel(qint64 channel)
{
    return tr("kanal %1 finns inte (0 eller 1)").arg(QString::number(channel));
}

QString SettingsTexts::idBeyond32Bits(qint64 id)
{
    return tr("enhets-id %1 ryms inte i 32 bitar").arg(QString::number(id));
}

QString SettingsTexts::timeOutOfRange(const QString &key)
{
    return tr("\"%1\" ligger utanför 0 till 2^53 ms").arg(key);
}

QString SettingsTexts::unknownKind(const QString &key, const QString &one, const QString &other)
{
    return tr("\"%1\" är varken \"%2\" eller \"%3\"").arg(key, one, other);
}

QString SettingsTexts::offBeforeOn(const QString &offKey, const QString &onKey)
{
    return tr("\"%1\" ligger före \"%2\"").arg(offKey, onKey);
}

QString SettingsTexts::onTooLong(const QString &offKey, qint64 ms, const QString &onKey,
                                 qint64 longest)
{
    return tr("\"%1\" ligger %2 ms efter \"%3\", men ett tillslag varar högst %4 ms")
        .arg(offKey, QString::number(ms), onKey, QString::number(longest));
}
