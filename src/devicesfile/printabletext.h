/*
 * Text from the devices file as it may stand in a line for the user, by the rule the program
 * keeps for device names: control characters written as visible escapes, so that a section name
 * or a value cannot ring the terminal, move its cursor, break a line or forge another.
 */
#pragma once

#include <string>
#include <string_view>

namespace devicesfile {

// \n, \r and \t stand as such; other C0 and C1 controls, DEL and the separators U+2028 and U+2029
// as \u{hex} (\u{1b}, \u{85}); a backslash is written twice, so that no text reads like an
// escape. A byte that is not part of well-formed UTF-8 stands as \x{hex}.
std::string printableText(std::string_view text);

// Whether the text holds a character that printableText writes as \u{hex}, \n, \r or \t.
bool hasControlCharacter(std::string_view text);

} // namespace devicesfile
