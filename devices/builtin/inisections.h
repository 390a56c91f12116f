/*
 * The devices file as inih reads it: its sections and their settings, each with its line.
 */
#pragma once

#include "problems.h"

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

// Reads every section of the file. A line inih cannot read, or one too long for it, is told
// and makes the whole file unusable: false then, with no sections.
bool readSections(std::FILE *file, std::vector<Section> &sections, Problems &problems);

} // namespace builtin
