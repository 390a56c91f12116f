#include "fakename.h"

#include <stdlib.h>

#include <windows.h>

#include <oleauto.h>

fake_name fake_hand_over(const char *utf8)
{
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    wchar_t *wide = malloc(sizeof(wchar_t) * (size_t)wide_length);
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, wide_length);
    const int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, NULL, 0, NULL, NULL);
    char *ansi = malloc((size_t)length);
    WideCharToMultiByte(CP_ACP, 0, wide, -1, ansi, length, NULL, NULL);
    free(wide);
    /* The bytes without their NUL, as they are: a BSTR that holds 8-bit text. */
    const BSTR name = SysAllocStringByteLen(ansi, (UINT)(length - 1));
    free(ansi);
    return name;
}

/* getenv() would give the ANSI code page's bytes. Kept for the life of the library. */
const char *fake_environment(const char *name)
{
    wchar_t wide_name[64];
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wide_name, 64);
    const wchar_t *value = _wgetenv(wide_name);
    if (!value)
        return NULL;
    const int length = WideCharToMultiByte(CP_UTF8, 0, value, -1, NULL, 0, NULL, NULL);
    char *utf8 = malloc((size_t)length);
    WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, length, NULL, NULL);
    return utf8;
}
