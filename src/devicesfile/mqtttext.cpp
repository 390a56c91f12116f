#include "mqtttext.h"

#include <cstdint>

namespace devicesfile {
namespace {

// An MQTT string carries its length in two bytes.
constexpr std::size_t kLongestString = 65535;

bool allowedCodePoint(std::uint32_t c)
{
    const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    const bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return !control && !surrogate && !nonCharacter && c <= 0x10FFFF;
}

} // namespace

bool validUtf8(std::string_view text)
{
    if (text.size() > kLongestString)
        return false;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t c = 0;
        std::uint32_t lowest = 0; // below this the sequence is an overlong one
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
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
            return false; // a continuation byte where a character should start, or 0xF8 and up
        }
        if (text.size() - i < std::size_t(length))
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < lowest || !allowedCodePoint(c))
            return false;
        i += std::size_t(length);
    }
    return true;
}

bool validTopic(std::string_view topic)
{
    return !topic.empty() && topic.find_first_of("+#") == std::string_view::npos &&
           validUtf8(topic);
}

} // namespace devicesfile
