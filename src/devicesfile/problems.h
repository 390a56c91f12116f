/*
 * The problems found in the devices file, told as "file:line: text" in line order.
 */
#pragma once

#include <string>
#include <vector>

namespace devicesfile {

class Problems
{
public:
    explicit Problems(std::string file) : m_file(std::move(file)) {}

    // Line 0: a problem of the whole file or section, listed after those with a line.
    void add(int line, std::string text) { m_items.push_back({line, std::move(text)}); }

    // In line order, ready to print.
    std::vector<std::string> messages() const;

private:
    struct Item
    {
        int line;
        std::string text;
    };
    std::string m_file;
    std::vector<Item> m_items;
};

} // namespace devicesfile
