#include "printabletext.h"

#include <cstdint>
#include <cstdio>

namespace devicesfile {
namespace {

// The length of the well-formed UTF-8 sequence at the start of text, and its code point; a
// length of 0 when there is none.
std::size_t decode(std::string_view text, std::uint32_t &c)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    return c < lowest || surrogate || c > 0x10FFFF ? 0 : length;
}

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
        const std::size_t length = decode(text.substr(i), c);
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
        const std::size_t length = decode(text.substr(i), c);
        if (length != 0 && escaped(c))
            return true;
        i += length == 0 ? 1 : length;
    }
    return false;
}

} // namespace devicesfile
