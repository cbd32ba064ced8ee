#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QStringList>
#include <QtGui/qwindowdefs.h>

#include <optional>
#include <string>

namespace woning::testing {

// The throw-away X server with a window manager that a CTest fixture "xserver_<manager>" starts
// (scripts/xserver.sh), found through the folder named by WONING_X_DIR. Null when there is none:
// the fixture's tools are not installed, or the test runs outside CTest.
std::optional<std::string> desktopDisplay();
// Why there is no desktop, for the skip message.
std::string desktopMissingReason();

// The window manager that manages the fixture's screen.
enum class Manager { Openbox, Metacity };
Manager desktopManager();
// The part of the screen that windows may cover (_NET_WORKAREA of the root window): the whole
// screen under openbox, the screen less the task bar under metacity with tint2.
QRect workArea();
// The top-level windows the manager lists (_NET_CLIENT_LIST), which a task bar shows unless a
// window asks to be skipped.
QList<WId> managedWindows();
// The native child windows of a window, as the X server has them, without the small helper
// window Qt puts into every top-level for its user time.
QStringList nativeChildren(WId window);

// A top-level window as the X server and its window manager see it, read with the x11-utils
// tools (xwininfo, xprop), not through Qt.
struct FramedWindow {
    QRect client;        // the window's own area, in screen coordinates
    QMargins frame;      // _NET_FRAME_EXTENTS: the manager's frame around it
    QStringList actions; // _NET_WM_ALLOWED_ACTIONS, without the "_NET_WM_ACTION_" prefix
    QStringList states;  // _NET_WM_STATE, without the "_NET_WM_STATE_" prefix
    QRect outer() const { return client.marginsAdded(frame); }
};
// Null while the window manager has not framed the window yet.
std::optional<FramedWindow> readFromX(WId window);

}  // namespace woning::testing

// Skips a test that needs the desktop when there is none, saying why.
#define WONING_REQUIRE_DESKTOP()                                                   \
    do {                                                                           \
        if (!::woning::testing::desktopDisplay())                                  \
            GTEST_SKIP() << ::woning::testing::desktopMissingReason();             \
    } while (false)
