/*
 * Sets two window properties directly over Qt's own X11 connection: the window type and the Motif
 * hints. It does so only in builds with xcb and when Qt runs on that platform; otherwise the call
 * has no effect. Each property is skipped on its own when its atoms cannot be had.
 */
#include "ui/WindowManagerHints.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(WONING_HAVE_XCB)
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#endif

namespace woning::ui {

#if defined(WONING_HAVE_XCB)

namespace {

// Waits for the server's answer, so each call costs a round trip. The 0 asks for the atom to be
// created if it does not exist yet; a failed request gives no reply and yields XCB_ATOM_NONE. The
// reply is allocated by xcb and must be freed here.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The Motif window manager hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t MwmHintsFunctions = 1;
constexpr std::uint32_t MwmHintsDecorations = 2;
constexpr std::uint32_t MwmFunctionClose = 0x20;
constexpr std::uint32_t MwmDecorationBorder = 0x02;
constexpr std::uint32_t MwmDecorationTitle = 0x08;
constexpr std::uint32_t MwmDecorationMenu = 0x10;

}  // namespace

void offerOnlyTheCloseBox(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    // winId() creates the native window if there is none yet.
    const auto id = static_cast<xcb_window_t>(window.winId());

    const xcb_atom_t windowType = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t toolBar = internAtom(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    const xcb_atom_t motifHints = internAtom(connection, "_MOTIF_WM_HINTS");
    if (windowType != XCB_ATOM_NONE && toolBar != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, windowType, XCB_ATOM_ATOM, 32, 1, &toolBar);
    if (motifHints != XCB_ATOM_NONE) {
        // The first field says which of the next two count: 1 | 2 = 3, so both do. Decorations
        // come to 0x02 | 0x08 | 0x10 = 0x1A; input mode and status stay 0 and are not flagged.
        const std::array<std::uint32_t, 5> hints{MwmHintsFunctions | MwmHintsDecorations, MwmFunctionClose,
                                                 MwmDecorationBorder | MwmDecorationTitle | MwmDecorationMenu, 0, 0};
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motifHints, motifHints, 32,
                            static_cast<std::uint32_t>(hints.size()), hints.data());
    }
    // xcb only queues the property changes; the flush sends them out now.
    xcb_flush(connection);
}

#else

void offerOnlyTheCloseBox(QWidget&) {}

#endif

}  // namespace woning::ui
