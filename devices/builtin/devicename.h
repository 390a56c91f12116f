/*
 * A device's name as devGetName hands it over, in the platform's form of the contract.
 */
#pragma once

#include "TellUsbD101.h"

#include <string>

namespace builtin {

using NameText = decltype(devGetName(0));

// The UTF-8 name in the caller's form: malloc()ed UTF-8 on Linux, a BSTR of the ANSI code
// page's bytes on Windows (a letter that page lacks becomes '?'). Null when there is no memory.
NameText handOverName(const std::string &utf8);

} // namespace builtin
