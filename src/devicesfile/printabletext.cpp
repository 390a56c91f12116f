#include "printabletext.h"

#include "utf8.h"

#include <cstdint>
#include <cstdio>

namespace devicesfile {
namespace {

bool escaped(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

std::string hex(const char *form, std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, form, unsigned(value));
    return text;
}

} // namespace

std::string printableText(std::string_view text)
{
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = decodeUtf8(text.substr(i), c);
        if (length == 0) {
            printable += hex("\\x{%x}", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (c == '\n')
            printable += "\\n";
        else if (c == '\r')
            printable += "\\r";
        else if (c == '\t')
            printable += "\\t";
        else if (c == '\\')
            printable += "\\\\";
        else if (escaped(c))
            printable += hex("\\u{%x}", c);
        else
            printable.append(text.substr(i, length));
        i += length;
    }
    return printable;
}

bool hasControlCharacter(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t c = 0;
        const std::size_t length = decodeUtf8(text.substr(i), c);
        if (length != 0 && escaped(c))
            return true;
        i += length == 0 ? 1 : length;
    }
    return false;
}

} // namespace devicesfile
