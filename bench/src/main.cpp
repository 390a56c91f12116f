// Times the program's ticks and switching and measures its start-up and rest; prints one table.
// Run through scripts/bench, which gives it a display of its own.
#include "benchmark.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>

#include <signal.h>
#include <sys/prctl.h>

namespace {
// One load process: keeps a core busy until the benchmark ends it, or ends with the benchmark.
[[noreturn]] void burn()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    volatile quint64 state = 1;
    for (;;)
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--burn") == 0)
        burn();

    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Brisolva timing and footprint benchmark"));
    parser.addHelpOption();
    const QCommandLineOption quick(
        QStringLiteral("quick"),
        QStringLiteral("About 2½ minutes instead of about 11, with fewer samples."));
    const QCommandLineOption tickMinutes(
        QStringLiteral("tick-minutes"),
        QStringLiteral("Minutes of ticks, half at rest and half with every core busy "
                       "(default 10, 2 with --quick)."),
        QStringLiteral("minutes"));
    parser.addOption(quick);
    parser.addOption(tickMinutes);
    parser.process(app);

    BenchmarkOptions options;
    if (parser.isSet(quick)) {
        options.quick = true;
        options.tickSeconds = 120;
        options.restSeconds = 60;
        options.startupRounds = 3;
    }
    if (parser.isSet(tickMinutes)) {
        bool ok = false;
        const double minutes = parser.value(tickMinutes).toDouble(&ok);
        if (!ok || minutes < 0.5)
            parser.showHelp(1);
        options.tickSeconds = int(minutes * 60);
    }
    Benchmark benchmark(options);
    return benchmark.run();
}
