// Ends the session for one window as Windows does at a log-off, for the end-to-end stop test
// under Wine: asks the top-level window of the title given whether the session may end, tells
// it that it ends, then ends its process at once, with no exit of its own.
//   sessionend TITLE
#include <windows.h>

#include <cstdio>

namespace {
// Far above what a stop takes; a window that never answers fails the test, not the run.
constexpr UINT kAnswerWaitMs = 60'000;
} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sessionend TITLE\n");
        return 2;
    }
    const HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fprintf(stderr, "sessionend: no window of that title\n");
        return 2;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process) {
        std::fprintf(stderr, "sessionend: the window's process cannot be ended (error %lu)\n",
                     GetLastError());
        return 2;
    }
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                             kAnswerWaitMs, &answer) ||
        !answer) {
        std::fprintf(stderr, "sessionend: the window would not let the session end\n");
        return 2;
    }
    if (!SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                             kAnswerWaitMs, &answer)) {
        std::fprintf(stderr, "sessionend: the window did not take the session's end\n");
        return 2;
    }
    TerminateProcess(process, 0);
    WaitForSingleObject(process, kAnswerWaitMs);
    return 0;
}
