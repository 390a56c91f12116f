#pragma once

#include "TellUsbD101.h"

#include <QString>
#include <QStringList>

// How texts cross from the device library to the program, and who frees them.

// char * on Linux, a BSTR (wchar_t *) on Windows, as the contract header has it.
using LibraryName = decltype(devGetName(0));

// devGetName's result, freed here; a null name is empty. On Windows a BSTR of ANSI bytes,
// read with the ANSI code page and freed with SysFreeString.
QString takeName(LibraryName name);

// devTakeProblems' result: UTF-8 lines separated by '\n', malloc()ed, freed here; null is none.
QStringList takeLines(char *text);
