#include "mapwatch.h"

#include "wallclock.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <poll.h>

MapWatch::MapWatch()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }

    // Maps of the root's children are top-level windows being shown.
    const quint32 eventMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screens.data->root, XCB_CW_EVENT_MASK, &eventMask);

    // Qt marks each of its windows with its process id.
    const char *name = "_NET_WM_PID";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
    if (!atom) {
        xcb_disconnect(connection);
        return;
    }
    m_pidAtom = atom->atom;
    std::free(atom);
    xcb_flush(connection);
    m_connection = connection;
}

MapWatch::~MapWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::optional<qint64> MapWatch::waitForReady(qint64 pid, int timeoutMs)
{
    if (!m_connection)
        return std::nullopt;
    const qint64 deadline = realtimeNs() + qint64(timeoutMs) * 1'000'000;
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // Stamped on arrival, before the property round trip below.
            const qint64 arrived = realtimeNs();
            const bool isMap = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const quint32 window =
                isMap ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
            std::free(event);
            if (isMap && windowPid(window) == pid)
                return arrived;
        }
        if (xcb_connection_has_error(m_connection))
            return std::nullopt;
        const qint64 left = deadline - realtimeNs();
        if (left <= 0)
            return std::nullopt;
        pollfd display{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&display, 1, int(left / 1'000'000) + 1);
    }
}

std::optional<qint64> MapWatch::windowPid(quint32 window)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<qint64> pid;
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}
