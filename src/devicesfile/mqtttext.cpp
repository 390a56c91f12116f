#include "mqtttext.h"

#include "utf8.h"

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
        std::uint32_t c = 0;
        const std::size_t length = decodeUtf8(text.substr(i), c);
        if (length == 0 || !allowedCodePoint(c))
            return false;
        i += length;
    }
    return true;
}

bool validTopic(std::string_view topic)
{
    return !topic.empty() && topic.find_first_of("+#") == std::string_view::npos &&
           validUtf8(topic);
}

} // namespace devicesfile
