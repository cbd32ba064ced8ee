// main() of the desktop tests: the Qt application on the fixture's X server (xcb), so that the
// window manager frames and places the module's window; without a server, offscreen, and every
// test skips.
#include "DesktopSession.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// LeakSanitizer, where the tests run under it: D-Bus's client library keeps a buffer for the life
// of the process once Qt's X11 platform has talked to the session bus (theme, accessibility).
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    // A locale that is not Dutch, as LANG=C gives: every Dutch word on the screen is the program's.
    setenv("LANG", "C", 1);
    setenv("LC_ALL", "C", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no window system at all.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (const auto display = woning::testing::desktopDisplay()) {
        setenv("DISPLAY", display->c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
