#include "commandline.h"

#include "servicetexts.h"

#include <QCommandLineParser>

#include <array>
#include <cstdio>

namespace {
void print(std::FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
}

// The options QApplication and QGuiApplication take in Qt 6.4 (their documentation), with the
// X11 ones of the xcb platform plugin. Qt reads each with one dash or two.
constexpr std::array kQtOptionsWithValue{
    "style",         "stylesheet",   "platform",      "platformpluginpath",
    "platformtheme", "plugin",       "qmljsdebugger", "qwindowgeometry",
    "qwindowicon",   "qwindowtitle", "session",       "display",
    "geometry",      "title",        "icon",          "name",
    "visual"};
constexpr std::array kQtFlags{"reverse", "widgetcount", "nograb", "dograb"};
// Those that also take their value after "=".
constexpr std::array kQtOptionsWithEquals{"style=", "stylesheet=", "qmljsdebugger="};

QString optionName(const QString &argument)
{
    return argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
}

template <std::size_t N> bool among(const std::array<const char *, N> &names, const QString &name)
{
    for (const char *known : names) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
}

struct QtOptions
{
    QStringList rest;     // the arguments left for the program's own options
    QStringList taken;    // Qt's options as given, without their values
    QString missingValue; // an option of Qt's that lacks its value
};

QtOptions takeQtOptions(const QStringList &arguments)
{
    QtOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i == 0 || argument.size() < 2 || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("--")) {
            options.rest << argument;
            // Past "--" nothing is an option.
            if (argument == QLatin1String("--")) {
                options.rest << arguments.mid(i + 1);
                break;
            }
            continue;
        }
        const QString name = optionName(argument);
        bool withEquals = false;
        for (const char *prefix : kQtOptionsWithEquals)
            withEquals = withEquals || name.startsWith(QLatin1String(prefix));
        if (among(kQtFlags, name) || withEquals) {
            options.taken << argument.section(QLatin1Char('='), 0, 0);
        } else if (among(kQtOptionsWithValue, name)) {
            options.taken << argument;
            if (i + 1 == arguments.size()) {
                options.missingValue = argument;
                break;
            }
            ++i;
        } else {
            options.rest << argument;
        }
    }
    return options;
}

ParsedCommandLine refused(const QString &program, const QString &reason)
{
    print(stderr,
          QStringLiteral("%1: %2\n%3\n").arg(program, reason, ServiceTexts::refusedHint(program)));
    ParsedCommandLine parsed;
    parsed.exitStatus = kUsageStatus;
    parsed.refusal = reason;
    return parsed;
}

// The argument that named an unknown option, as the user wrote it.
QString unknownArgument(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1Char('-')) &&
            optionName(argument).section(QLatin1Char('='), 0, 0) == name)
            return argument.section(QLatin1Char('='), 0, 0);
    }
    return QStringLiteral("--") + name;
}
// The first argument written as -name=value or --name=value for one of options, which take no
// value; empty when there is none.
QString valueGivenToAFlag(const QStringList &arguments, const QList<QCommandLineOption> &options)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')) || !argument.contains(QLatin1Char('=')))
            continue;
        const QString name = optionName(argument).section(QLatin1Char('='), 0, 0);
        for (const QCommandLineOption &option : options) {
            if (option.names().contains(name))
                return argument.section(QLatin1Char('='), 0, 0);
        }
    }
    return {};
}

// The program as it was run: brisolva, or brisolva-headless.
QString programName(const QStringList &arguments)
{
    const QString name =
        arguments.isEmpty() ? QString() : arguments.constFirst().section(QLatin1Char('/'), -1);
    return name.isEmpty() ? QStringLiteral("brisolva") : name;
}
} // namespace

ParsedCommandLine parseCommandLine(const QStringList &arguments, Program program)
{
    QtOptions qt;
    if (program == Program::Window)
        qt = takeQtOptions(arguments);
    else
        qt.rest = arguments;
    if (!qt.missingValue.isEmpty())
        return refused(programName(arguments), ServiceTexts::missingValue(qt.missingValue));

    // Qt's own help and version options are described in English; these say the same in Swedish.
    QCommandLineParser parser;
    // "-style" is one option, not -s -t -y -l -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QString description = ServiceTexts::description();
    if (program == Program::Window)
        description += QLatin1Char('\n') + ServiceTexts::windowDescription();
    parser.setApplicationDescription(description);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  ServiceTexts::helpOption());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     ServiceTexts::versionOption());
    const QCommandLineOption headless(QStringLiteral("headless"), ServiceTexts::headlessOption());
    const QCommandLineOption withdraw(QStringLiteral("withdraw-homeassistant"),
                                      ServiceTexts::withdrawOption());
    parser.addOptions({help, version, headless, withdraw});

    // Qt's parser refuses these in English ("Unexpected value after ...").
    if (const QString valued = valueGivenToAFlag(qt.rest, {help, version, headless, withdraw});
        !valued.isEmpty())
        return refused(programName(arguments), ServiceTexts::valueNotTaken(valued));
    if (!parser.parse(qt.rest)) {
        const QStringList unknown = parser.unknownOptionNames();
        return refused(programName(arguments),
                       unknown.isEmpty() ? parser.errorText()
                                         : ServiceTexts::unknownOption(
                                               unknownArgument(qt.rest, unknown.constFirst())));
    }
    if (!parser.positionalArguments().isEmpty())
        return refused(programName(arguments),
                       ServiceTexts::unknownArgument(parser.positionalArguments().constFirst()));
    if ((parser.isSet(headless) || parser.isSet(withdraw)) && !qt.taken.isEmpty())
        return refused(programName(arguments), ServiceTexts::windowOnly(qt.taken.constFirst()));

    ParsedCommandLine parsed;
    if (parser.isSet(help)) {
        // Qt's frame of the help is English without a translation, and knows the program's name
        // only once an application object exists.
        print(stdout, parser.helpText()
                          .replace(QStringLiteral("Usage: <executable_name> [options]"),
                                   ServiceTexts::usage(programName(arguments)))
                          .replace(QStringLiteral("Options:"), ServiceTexts::options()));
        parsed.exitStatus = 0;
        return parsed;
    }
    if (parser.isSet(version)) {
        print(stdout, ServiceTexts::version(QStringLiteral(BRISOLVA_VERSION)) + QLatin1Char('\n'));
        parsed.exitStatus = 0;
        return parsed;
    }
    parsed.options.headless = parser.isSet(headless);
    parsed.options.withdrawHomeAssistant = parser.isSet(withdraw);
    return parsed;
}
