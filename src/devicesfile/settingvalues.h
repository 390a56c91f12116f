/*
 * A section's settings by key, and the shapes a value can take, with the wording of the
 * messages about them.
 */
#pragma once

#include "inisections.h"

#include <charconv>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace devicesfile {

using Keyed = std::map<std::string_view, const Setting *>;

// A section's settings by key. An unknown or repeated key is told and breaks the section.
Keyed keyed(const Section &section, std::span<const std::string_view> known, Problems &problems,
            bool &broken);

const Setting *lookUp(const Keyed &values, std::string_view key);

// In quotes, as it may stand in a line for the user (see printableText).
std::string quoted(std::string_view text);

// The whole text as a decimal number of type T, or nothing.
template <typename T> std::optional<T> parseInteger(std::string_view text)
{
    T value{};
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace devicesfile
