#include "problems.h"

#include <algorithm>
#include <climits>

namespace devicesfile {

std::vector<std::string> Problems::messages() const
{
    std::vector<Item> items = m_items;
    std::ranges::stable_sort(items, {},
                             [](const Item &item) { return item.line > 0 ? item.line : INT_MAX; });
    std::vector<std::string> texts;
    for (const Item &item : items) {
        const std::string where = item.line > 0 ? m_file + ":" + std::to_string(item.line) : m_file;
        texts.push_back(where + ": " + item.text);
    }
    return texts;
}

} // namespace devicesfile
