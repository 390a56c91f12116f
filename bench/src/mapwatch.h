#pragma once

#include "readywatch.h"

struct xcb_connection_t;

// Sees top-level windows being mapped on the X display, for "the window is shown" of a program
// that the benchmark started. It needs a display without a window manager (its own Xvfb): a
// window manager would take the map over and reparent the window.
class MapWatch final : public ReadyWatch
{
    Q_DISABLE_COPY_MOVE(MapWatch)

public:
    // Connects to $DISPLAY and starts listening at once, so that no map is missed between a
    // program's start and the first wait.
    MapWatch();
    ~MapWatch() override;

    bool isConnected() const { return m_connection != nullptr; }

    // When a top-level window of the process was mapped.
    std::optional<qint64> waitForReady(qint64 pid, int timeoutMs) override;
    QString notReadyText() const override { return QStringLiteral("showed no window"); }

private:
    std::optional<qint64> windowPid(quint32 window);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_pidAtom = 0;
};
