#pragma once

#include "logwriter.h"

#include <cstdint>

namespace common {

// What a log writer keeps to itself, for tests that count the lines it dropped.
class LogWriterTestAccess
{
public:
    // How many lines were dropped so far, told or not.
    static std::uint64_t droppedLines(const LogWriter &log) { return log.droppedLines(); }
};

} // namespace common
