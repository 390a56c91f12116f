#include "logsink.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <windows.h>

#include <io.h>
#include <shlobj.h>

namespace common {

namespace {

// The log file is kept below this size: at it the file becomes brisolva.old.log, replacing the
// one before, and a new one is begun.
constexpr LONGLONG kLogFileLimit = 1024 * 1024;

std::wstring wide(std::string_view utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

// %LOCALAPPDATA%\Brisolva, made when missing; empty when there is no such folder.
std::wstring logFolder()
{
    wchar_t *base = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &base)))
        folder = std::wstring(base) + L"\\Brisolva";
    CoTaskMemFree(base);
    if (!folder.empty() && !CreateDirectoryW(folder.c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        folder.clear();
    return folder;
}

HANDLE openForAppending(const std::wstring &path)
{
    // Appends go to the end whoever else writes: the program and its device library both do.
    return CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool valid(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE;
}

} // namespace

struct LogSink::Target
{
    HANDLE standardError = INVALID_HANDLE_VALUE; // a duplicate, or none
    bool console = false;
    std::wstring filePath;
    mutable std::mutex fileMutex;
    mutable HANDLE file = INVALID_HANDLE_VALUE;

    void writeStandardError(std::string_view data) const
    {
        if (!valid(standardError))
            return;
        if (console) {
            // A console shows its own code page; UTF-16 reaches it whole.
            const std::wstring text = wide(data);
            DWORD written = 0;
            WriteConsoleW(standardError, text.data(), DWORD(text.size()), &written, nullptr);
            return;
        }
        while (!data.empty()) {
            DWORD written = 0;
            if (!WriteFile(standardError, data.data(), DWORD(data.size()), &written, nullptr) ||
                written == 0)
                return;
            data.remove_prefix(written);
        }
    }

    // Never waits for a reader: a file takes what it is given.
    void writeFile(std::string_view data) const
    {
        if (filePath.empty())
            return;
        const std::lock_guard lock(fileMutex);
        LARGE_INTEGER size{};
        if (valid(file) && GetFileSizeEx(file, &size) && size.QuadPart >= kLogFileLimit) {
            CloseHandle(file);
            file = INVALID_HANDLE_VALUE;
            // The other writer may have moved it on already: then the file there is new.
            WIN32_FILE_ATTRIBUTE_DATA there{};
            if (GetFileAttributesExW(filePath.c_str(), GetFileExInfoStandard, &there) &&
                (LONGLONG(there.nFileSizeHigh) << 32 | there.nFileSizeLow) >= kLogFileLimit) {
                const std::wstring old = filePath.substr(0, filePath.size() - 4) + L".old.log";
                MoveFileExW(filePath.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
            }
        }
        if (!valid(file))
            file = openForAppending(filePath);
        if (!valid(file))
            return;
        DWORD written = 0;
        WriteFile(file, data.data(), DWORD(data.size()), &written, nullptr);
    }
};

LogSink::LogSink(int fd) : m_target(std::make_unique<Target>())
{
    Target &target = *m_target;
    HANDLE given = HANDLE(_get_osfhandle(fd));
    if (!valid(given))
        given = GetStdHandle(STD_ERROR_HANDLE);
    // A window program started from a console has none of its own; the console is still there.
    if (!valid(given) && AttachConsole(ATTACH_PARENT_PROCESS))
        given = GetStdHandle(STD_ERROR_HANDLE);
    if (!valid(given) && GetConsoleWindow()) {
        target.standardError = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
    } else if (valid(given)) {
        DuplicateHandle(GetCurrentProcess(), given, GetCurrentProcess(), &target.standardError, 0,
                        FALSE, DUPLICATE_SAME_ACCESS);
    }
    DWORD mode = 0;
    target.console = valid(target.standardError) && GetConsoleMode(target.standardError, &mode);
    if (fd == 2) {
        if (const std::wstring folder = logFolder(); !folder.empty())
            target.filePath = folder + L"\\brisolva.log";
    }
}

LogSink::~LogSink()
{
    if (valid(m_target->standardError))
        CloseHandle(m_target->standardError);
    if (valid(m_target->file))
        CloseHandle(m_target->file);
}

bool LogSink::toJournal() const
{
    return false;
}

void LogSink::writeAll(std::string_view data) const
{
    m_target->writeFile(data);
    m_target->writeStandardError(data);
}

// A pipe on Windows cannot be asked whether a write would wait, so the write is made on a
// thread of its own that is left to end with the process if the reader never takes it.
bool LogSink::writeBefore(std::string_view data,
                          std::chrono::steady_clock::time_point deadline) const
{
    m_target->writeFile(data);
    if (!valid(m_target->standardError))
        return true;
    struct Wait
    {
        std::mutex mutex;
        std::condition_variable done;
        bool written = false;
    };
    auto wait = std::make_shared<Wait>();
    try {
        std::thread([wait, target = m_target.get(), text = std::string(data)] {
            target->writeStandardError(text);
            const std::lock_guard lock(wait->mutex);
            wait->written = true;
            wait->done.notify_all();
        }).detach();
    } catch (...) {
        return false;
    }
    std::unique_lock lock(wait->mutex);
    return wait->done.wait_until(lock, deadline, [&wait] { return wait->written; });
}

void writeUnstampedLine(std::string_view utf8Line)
{
    static const LogSink sink(2);
    sink.writeBefore(utf8Line, std::chrono::steady_clock::now() + std::chrono::seconds(1));
}

std::thread startQuietThread(std::function<void()> run)
{
    return std::thread(std::move(run));
}

} // namespace common
