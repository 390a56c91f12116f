#include "processsignals.h"

#include "processend.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <memory>
#include <mutex>

#include <windows.h>

namespace {

// The console's handler runs on a thread of its own that Windows makes for each event.
std::mutex g_mutex;
ProcessSignals *g_target = nullptr; // under g_mutex
// Set once the program has stopped: after a console close, log-off or shut-down Windows ends
// the process as soon as the handler returns, so the handler waits for the stop to be done.
HANDLE g_stopped = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    {
        const std::lock_guard lock(g_mutex);
        if (!g_target)
            return FALSE;
        ProcessSignals *target = g_target;
        QMetaObject::invokeMethod(
            target, [target] { emit target->stop(); }, Qt::QueuedConnection);
    }
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows allows a console program about 5 s (20 s at shut-down) before it ends it,
        // and ends it as soon as this returns, with no exit handlers: the logs' last lines, the
        // device library's among them, go out first.
        WaitForSingleObject(g_stopped, 20'000);
        common::runProcessEndsNow();
    }
    return TRUE;
}

// A window program hears of the session's end only through its windows' messages; after
// WM_ENDSESSION returns, Windows may end the process at once, so the stop runs inside it.
class SessionEnd final : public QAbstractNativeEventFilter
{
public:
    explicit SessionEnd(ProcessSignals *target) : m_target(target) {}

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG" || m_told)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam) {
            m_told = true;
            emit m_target->stop();
            common::runProcessEndsNow();
        }
        return false;
    }

private:
    ProcessSignals *const m_target;
    bool m_told = false;
};

std::unique_ptr<SessionEnd> g_sessionEnd;

} // namespace

ProcessSignals::ProcessSignals(QObject *parent) : QObject(parent)
{
    const std::lock_guard lock(g_mutex);
    if (g_target)
        return;
    g_target = this;
    if (!g_stopped)
        g_stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(g_stopped);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        g_sessionEnd = std::make_unique<SessionEnd>(this);
        app->installNativeEventFilter(g_sessionEnd.get());
    }
}

ProcessSignals::~ProcessSignals()
{
    {
        const std::lock_guard lock(g_mutex);
        if (g_target != this)
            return;
        g_target = nullptr;
        if (g_sessionEnd) {
            if (QCoreApplication *app = QCoreApplication::instance())
                app->removeNativeEventFilter(g_sessionEnd.get());
            g_sessionEnd.reset();
        }
    }
    // Windows holds its console lock while a handler runs, and a handler may be waiting for
    // g_mutex or for the stop: the stop is told first, and the handler taken away with no lock
    // of ours held, or a second Ctrl+C left the program hanging at its end.
    SetEvent(g_stopped);
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

void ProcessSignals::readPending() {}
