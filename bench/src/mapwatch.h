#pragma once

#include <QtGlobal>

#include <optional>

struct xcb_connection_t;

// Sees top-level windows being mapped on the X display, for "the window is shown" of a program
// that the benchmark started. It needs a display without a window manager (its own Xvfb): a
// window manager would take the map over and reparent the window.
class MapWatch
{
    Q_DISABLE_COPY_MOVE(MapWatch)

public:
    // Connects to $DISPLAY and starts listening at once, so that no map is missed between a
    // program's start and the first wait.
    MapWatch();
    ~MapWatch();

    bool isConnected() const { return m_connection != nullptr; }

    // The CLOCK_REALTIME time at which a top-level window of the process was mapped; none when
    // none was within the time allowed.
    std::optional<qint64> waitForMap(qint64 pid, int timeoutMs);

private:
    std::optional<qint64> windowPid(quint32 window);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_pidAtom = 0;
};
