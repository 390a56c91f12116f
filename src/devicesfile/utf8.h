// Reading UTF-8 a character at a time, for the checks and the escapes of the devices file's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace devicesfile {

// The length of the well-formed UTF-8 sequence at the start of text, and its code point in c;
// 0 when there is none (a stray continuation byte, a cut or overlong sequence, a surrogate, a
// code point past U+10FFFF, or no text).
std::size_t decodeUtf8(std::string_view text, std::uint32_t &c);

} // namespace devicesfile
