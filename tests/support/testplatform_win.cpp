#include "testplatform.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

bool setAccessList(const std::wstring &path, const wchar_t *sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD error =
        SetNamedSecurityInfoW(const_cast<wchar_t *>(path.c_str()), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    return error == ERROR_SUCCESS;
}

} // namespace

bool setFileMode(const std::string &path, unsigned mode)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring file(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, file.data(), length);
    file.resize(std::size_t(length > 0 ? length - 1 : 0));
    std::replace(file.begin(), file.end(), L'/', L'\\');
    const std::wstring folder = file.substr(0, file.find_last_of(L'\\'));
    // Wine 8 keeps only the owner's and Everyone's rights, in the Linux mode bits, and was seen to
    // keep a file's list only in a folder with a list of its own: the test's folder gets one.
    constexpr const wchar_t *kOwner = L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)";
    constexpr const wchar_t *kOwnerAndEveryoneReads =
        L"D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)(A;OICI;FR;;;WD)";
    return setAccessList(folder, kOwner) &&
           setAccessList(file, (mode & 044) ? kOwnerAndEveryoneReads : kOwner);
}

bool permissionsMayNotStopWrites()
{
    return true;
}

int quotaExceededErrno()
{
    return 0;
}

// Files have no owning group on Windows.
std::string groupNameOf(unsigned id)
{
    return std::to_string(id);
}

bool makePipe(int ends[2])
{
    // Binary: the bytes as they were written, with no "\r" put in.
    return _pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) == 0;
}

// A pipe cannot be waited on with the others' calls; its bytes can be looked at, though.
bool waitForReading(int fd, int ms)
{
    const HANDLE pipe = HANDLE(_get_osfhandle(fd));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        DWORD available = 0;
        // Failing once the writers are gone: then a read gives the end at once.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void fillPipe(int fd)
{
    // An anonymous pipe is a named one, and takes the old non-waiting mode.
    const HANDLE pipe = HANDLE(_get_osfhandle(fd));
    DWORD mode = PIPE_NOWAIT;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    const std::string block(4096, '\n');
    DWORD written = 0;
    while (WriteFile(pipe, block.data(), DWORD(block.size()), &written, nullptr) && written > 0) {
    }
    while (WriteFile(pipe, "\n", 1, &written, nullptr) && written == 1) {
    }
    mode = PIPE_WAIT;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
}
