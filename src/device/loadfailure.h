#pragma once

#include <QString>

// Why the system would not load a library that is there, in the program's own words: QLibrary
// passes on the dynamic loader's English ("file too short", "invalid ELF header", a dependency
// or a symbol that is missing). file is the library as it was given; loaderText is
// QLibrary::errorString(). A text not known here is given as the loader put it, after a Swedish
// lead.
QString loadFailureReason(const QString &file, const QString &loaderText);
