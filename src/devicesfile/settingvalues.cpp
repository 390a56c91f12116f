#include "settingvalues.h"

#include "devicesfiletexts.h"

#include "printabletext.h"

#include <algorithm>

namespace devicesfile {

Keyed keyed(const Section &section, std::span<const std::string_view> known, Problems &problems,
            bool &broken)
{
    Keyed values;
    for (const Setting &setting : section.settings) {
        const auto key = std::ranges::find(known, std::string_view(setting.key));
        if (key == known.end()) {
            problems.add(setting.line, texts::unknownSetting(quoted(setting.key), section.label()));
            broken = true;
        } else if (const auto [at, fresh] = values.emplace(*key, &setting); !fresh) {
            problems.add(setting.line, texts::settingTwice(quoted(setting.key), at->second->line,
                                                           section.label()));
            broken = true;
        }
    }
    return values;
}

const Setting *lookUp(const Keyed &values, std::string_view key)
{
    const auto found = values.find(key);
    return found == values.end() ? nullptr : found->second;
}

std::string quoted(std::string_view text)
{
    return texts::quoted(printableText(text));
}

} // namespace devicesfile
