/*
 * The devices file as inih reads it: its sections and their settings, each with its line.
 */
#pragma once

#include "printabletext.h"
#include "problems.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace devicesfile {

struct Setting
{
    std::string key;
    std::string value;
    int line;
};

struct Section
{
    std::string name;
    int firstLine; // of its first setting, or of its header when it has none
    std::vector<Setting> settings;

    // As it may stand in a line for the user.
    std::string label() const { return "[" + printableText(name) + "]"; }
};

// Reads every section of the file in one pass, in the order of their first lines. A line inih
// cannot read, one too long for it or one holding a NUL byte is told and makes the whole file
// unusable, as does a file of more than byteLimit bytes: false then, with no sections.
bool readSections(std::FILE *file, std::size_t byteLimit, std::vector<Section> &sections,
                  Problems &problems);

} // namespace devicesfile
