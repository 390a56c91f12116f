#include "logline.h"

#include "builtintexts.h"

#include <cstdio>

namespace builtin {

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
    return texts::seconds(text);
}

} // namespace builtin
