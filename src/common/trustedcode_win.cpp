#include "trustedcode.h"

#include "commontexts.h"
#include "everyaccount_win.h"

#include <windows.h>

#include <aclapi.h>

#include <string>

namespace common {

namespace {

std::wstring wide(const std::string &utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

std::string utf8(const std::wstring &text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length, nullptr,
                        nullptr);
    return bytes;
}

std::string systemMessage(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r'))
        message.pop_back();
    return message.empty() ? texts::systemError(error) : utf8(message);
}

// Rights by which someone changes the file, or puts or swaps an entry in the folder.
constexpr ACCESS_MASK kFileWrites = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC |
                                    WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
constexpr ACCESS_MASK kFolderWrites =
    FILE_ADD_FILE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

std::string problemOf(const std::wstring &path, bool folder)
{
    const std::string shown = folder ? texts::folder(utf8(path)) : texts::file(utf8(path));
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error =
        GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS)
        return texts::cannotExamine(utf8(path), systemMessage(error));
    std::string problem;
    if (!dacl) {
        problem = texts::withoutAccessList(shown);
    } else if (const std::string who =
                   everyAccountAllowed(*dacl, folder ? kFolderWrites : kFileWrites);
               !who.empty()) {
        problem = texts::writableByEveryAccount(shown, who);
    }
    LocalFree(descriptor);
    return problem;
}

} // namespace

// Only the rights that the access lists give every user are looked at: the program's folder
// under C:\Program Files, or the user's own folders, pass; a folder that any user may write
// to, as C:\Users\Public or a folder made with chmod 777 under Wine, does not.
std::string untrustedCodeReason(const std::string &path)
{
    const std::wstring given = wide(path);
    const DWORD length = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    std::wstring full(length, L'\0');
    if (length == 0 || GetFullPathNameW(given.c_str(), length, full.data(), nullptr) >= length)
        return texts::cannotExamine(path, systemMessage(GetLastError()));
    full.resize(wcslen(full.c_str()));
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return texts::cannotExamine(utf8(full), systemMessage(GetLastError()));
    // The file, then each folder above it up to the drive's root: "C:\a\b.dll", "C:\a", "C:\".
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    std::wstring at = full;
    for (;;) {
        if (std::string problem = problemOf(at, folder); !problem.empty())
            return problem;
        std::wstring parent = at;
        while (!parent.empty() && (parent.back() == L'\\' || parent.back() == L'/'))
            parent.pop_back();
        const std::size_t slash = parent.find_last_of(L"\\/");
        if (slash == std::wstring::npos)
            return {};
        parent.erase(slash + 1);
        if (parent.size() > 3)
            parent.pop_back();
        if (parent == at)
            return {};
        at = parent;
        folder = true;
    }
}

} // namespace common
