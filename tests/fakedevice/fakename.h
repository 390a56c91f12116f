/* A name handed over in the platform's form of the contract. */
#pragma once

#include "TellUsbD101.h"

typedef __typeof__(devGetName(0)) fake_name;

/* malloc()ed UTF-8 on Linux; on Windows a BSTR of the ANSI code page's bytes, as the vendor's
 * library gives. */
fake_name fake_hand_over(const char *utf8);

/* An environment variable's value in UTF-8, as the names are kept; NULL when it is not set. */
const char *fake_environment(const char *name);
