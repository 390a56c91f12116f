#pragma once

#include <QString>

// A name from a device library as it may stand in a log line: control characters written as
// visible escapes, so that a name cannot break a line or forge another.
QString printableName(const QString &name);
