#include "servicetexts.h"

// Arguments go in through one arg() call: a text that holds "%1" is then shown as it is.

QString ServiceTexts::refusedHint(const QString &program)
{
    return tr("Se %1 --help.").arg(program);
}

QString ServiceTexts::missingValue(const QString &option)
{
    return tr("alternativet %1 saknar värde").arg(option);
}

QString ServiceTexts::valueNotTaken(const QString &option)
{
    return tr("alternativet %1 tar inget värde").arg(option);
}

QString ServiceTexts::unknownOption(const QString &option)
{
    return tr("okänt alternativ: %1").arg(option);
}

QString ServiceTexts::unknownArgument(const QString &argument)
{
    return tr("okänt argument: %1").arg(argument);
}

QString ServiceTexts::windowOnly(const QString &option)
{
    return tr("%1 gäller fönstret och kan inte ges med --headless").arg(option);
}

QString ServiceTexts::description()
{
    return tr("Slår till och från två fjärrstyrda strömbrytare varje timme.");
}

QString ServiceTexts::windowDescription()
{
    return tr("Fönstret tar också Qt:s egna alternativ för fönster, som -style, -platform, "
              "-display och -geometry.");
}

QString ServiceTexts::helpOption()
{
    return tr("Visar den här hjälpen.");
}

QString ServiceTexts::versionOption()
{
    return tr("Visar versionen.");
}

QString ServiceTexts::withdrawOption()
{
    return tr("Tar bort allt som Brisolva har lämnat åt Home Assistant på brokern i enhetsfilen "
              "(inställningar, tillstånd, tillgänglighet) och avslutar, utan att köra tillslagen.");
}

QString ServiceTexts::headlessOption()
{
    return tr("Kör båda tillslagen med de sparade inställningarna, utan fönster och utan skärm "
              "(för en tjänst). SIGTERM och SIGINT slår av det som är på och avslutar; SIGHUP "
              "läser inställningarna igen.");
}

QString ServiceTexts::usage(const QString &program)
{
    return tr("Användning: %1 [alternativ]").arg(program);
}

QString ServiceTexts::options()
{
    return tr("Alternativ:");
}

QString ServiceTexts::version(const QString &version)
{
    return tr("Brisolva %1").arg(version);
}

QString ServiceTexts::lockNotMade(const QString &lockFile)
{
    return tr("låsfilen %1 kan inte skapas, så ett annat Brisolva med samma inställningar märks "
              "inte")
        .arg(lockFile);
}

QString ServiceTexts::heldBy(qint64 pid, const QString &host)
{
    return tr("PID %1 på %2").arg(QString::number(pid), host);
}

QString ServiceTexts::heldInLockFile(const QString &lockFile)
{
    return tr("i låsfilen %1").arg(lockFile);
}

QString ServiceTexts::alreadyRunning(const QString &holder, const QString &stop)
{
    return tr("Brisolva körs redan med samma inställningar (%1).\n"
              "Två program skulle slå till och från varje enhet och skriva över varandras "
              "inställningar, så det här startar inte.\n%2")
        .arg(holder, stop);
}

QString ServiceTexts::unexpectedError(const QString &what)
{
    return tr("Oväntat fel: %1").arg(what);
}
