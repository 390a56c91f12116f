#pragma once

#include "onrecord.h"

// The two records the kill test's saver writes in turn: names with quotes, line breaks, a
// backslash and text beyond ASCII, ids at both ends of their range.
inline OnEntries onRecordSet(int set)
{
    if (set == 0) {
        return {
            {0, -2147483647 - 1, QStringLiteral("Pump \"1\"\nrad två"), 1766066695000,
             1766066698000},
            {1, 2147483647, QStringLiteral("Fläkt ✓ {\"on\": []}"), 1766066640000, 1766066701000}};
    }
    return {{1, 7, QStringLiteral("Lampa\\\t"), 1766066700000, 1766066701000}};
}
