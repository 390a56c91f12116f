#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct CommandLine
{
    bool headless = false;
    // Take away what Home Assistant was told on the broker, and end; no channel runs.
    bool withdrawHomeAssistant = false;
};

// Which program reads the arguments. The window program also takes the options Qt itself reads
// for a window (-style, -platform, -display, -geometry ...), which QApplication acts on later;
// the headless program opens no window and takes none of them.
enum class Program
{
    Window,
    Headless
};

// Reads the arguments. --help and --version are answered here, and a wrong argument is told:
// then the exit status to end with is set instead.
struct ParsedCommandLine
{
    CommandLine options;
    std::optional<int> exitStatus;
    // Why the arguments were refused, as printed on standard error after "brisolva: ".
    QString refusal;
};

// The exit status for a refused command line (EX_USAGE).
inline constexpr int kUsageStatus = 64;

ParsedCommandLine parseCommandLine(const QStringList &arguments,
                                   Program program = Program::Headless);
