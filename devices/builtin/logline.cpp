#include "logline.h"

#include <cstdio>

namespace builtin {

common::Priority priorityOf(LineKind kind)
{
    return kind == LineKind::Warning ? common::Priority::Warning : common::Priority::Info;
}

std::string secondsText(std::chrono::milliseconds duration)
{
    const auto ms = duration.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ",%03d", int(ms % 1000));
        std::string digits(fraction);
        while (digits.back() == '0')
            digits.pop_back();
        text += digits;
    }
    return text + " s";
}

void writeLine(LineKind kind, std::string_view text, common::LogWriter &to)
{
    to.write(priorityOf(kind), text);
}

} // namespace builtin
