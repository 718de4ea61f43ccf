// The floor of karvo_bench_footprint: the smallest Qt Widgets window, measured in the same run.
// Two helpers for the X server without a desktop that the benchmark runs on:
//   --tray          takes the system tray's place (owns its selection) until ended, so that
//                   Karvo has a tray to hide in;
//   --close WINDOW  asks that window to close, as a window manager's close button does.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QLabel>

#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

int closeWindow(xcb_window_t window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip before leaving: once it is answered the server has sent the event on. A
    // connection closed right after the request may be torn down with the request unread.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const bool sent = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return sent ? 0 : 2;
}

// Owns the tray selection of the first screen and waits; icons that ask to dock are ignored.
int beTray()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t owner = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S0");
    xcb_set_selection_owner(connection, owner, selection, XCB_CURRENT_TIME);
    // A round trip: once answered, the server has made us the owner, and a Karvo started now
    // finds a tray (one started earlier would minimise instead of hiding).
    std::free(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    std::puts("tray ready");
    std::fflush(stdout);
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection))
        std::free(event);
    xcb_disconnect(connection);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--close") == 0)
        return closeWindow(xcb_window_t(std::strtoul(argv[2], nullptr, 0)));
    if (argc == 2 && std::strcmp(argv[1], "--tray") == 0)
        return beTray();
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("A minimal Qt Widgets window"));
    window.setWindowTitle(QStringLiteral("karvo-floor"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
