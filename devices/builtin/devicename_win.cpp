#include "devicename.h"

#include <windows.h>

#include <oleauto.h>

namespace builtin {

NameText handOverName(const std::string &utf8)
{
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), wideLength);
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string ansi(std::size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, ansi.data(), length, nullptr, nullptr);
    // The bytes as they are, not widened: SysAllocStringByteLen copies them into the BSTR.
    return SysAllocStringByteLen(ansi.data(), UINT(ansi.size()));
}

} // namespace builtin
