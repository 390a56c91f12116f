#pragma once

#include <QStringList>

#include <optional>

struct CommandLine
{
    bool headless = false;
};

// Reads the arguments. --help and --version are answered here, and a wrong argument is told:
// then the exit status to end with is set instead.
struct ParsedCommandLine
{
    CommandLine options;
    std::optional<int> exitStatus;
};

ParsedCommandLine parseCommandLine(const QStringList &arguments);
