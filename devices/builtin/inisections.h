/*
 * The devices file as inih reads it: its sections and their settings, each with its line, and
 * the problems found on the way, told as "file:line: text".
 */
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace builtin {

struct Setting
{
    std::string key;
    std::string value;
    int line;
};

struct Section
{
    std::string name;
    int firstLine; // of its first setting: inih does not say where the header stands
    std::vector<Setting> settings;

    std::string label() const { return "[" + name + "]"; }
};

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

// Reads every section of the file. A line inih cannot read, or one too long for it, is told
// and makes the whole file unusable: false then, with no sections.
bool readSections(std::FILE *file, std::vector<Section> &sections, Problems &problems);

} // namespace builtin
