#pragma once

#include <QString>

// A name from a device library as it may stand in a log line: control characters written as
// visible escapes, so that a name cannot break a line or forge another. \n, \r and \t stand as
// such; other C0 and C1 controls, DEL and the separators U+2028 and U+2029 as \u{hex} (\u{1b},
// \u{85}); a backslash is written twice, so that no name reads like an escape.
QString printableName(const QString &name);
