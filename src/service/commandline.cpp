#include "commandline.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {
void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}
} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments)
{
    // Qt's own help and version options are described in English; these say the same in Swedish.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Slår till och från två fjärrstyrda strömbrytare varje timme."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Visar den här hjälpen."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Visar versionen."));
    const QCommandLineOption headless(
        QStringLiteral("headless"),
        QStringLiteral("Kör båda tillslagen med de sparade inställningarna, utan fönster och "
                       "utan skärm (för en tjänst). SIGTERM och SIGINT slår av det som är på "
                       "och avslutar; SIGHUP läser inställningarna igen."));
    parser.addOptions({help, version, headless});

    ParsedCommandLine parsed;
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        print(stderr,
              QStringLiteral("brisolva: %1\nSe brisolva --help.\n")
                  .arg(unknown.isEmpty()
                           ? parser.errorText()
                           : QStringLiteral("okänt alternativ: %1").arg(unknown.constFirst())));
        parsed.exitStatus = 64; // EX_USAGE
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("brisolva: okänt argument: %1\nSe brisolva --help.\n")
                          .arg(parser.positionalArguments().constFirst()));
        parsed.exitStatus = 64;
        return parsed;
    }
    if (parser.isSet(help)) {
        // Qt's frame of the help is English without a translation, and knows the program's name
        // only once an application object exists.
        print(stdout, parser.helpText()
                          .replace(QStringLiteral("Usage: <executable_name> [options]"),
                                   QStringLiteral("Användning: brisolva [alternativ]"))
                          .replace(QStringLiteral("Options:"), QStringLiteral("Alternativ:")));
        parsed.exitStatus = 0;
        return parsed;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("Brisolva %1\n").arg(QStringLiteral(BRISOLVA_VERSION)));
        parsed.exitStatus = 0;
        return parsed;
    }
    parsed.options.headless = parser.isSet(headless);
    return parsed;
}
