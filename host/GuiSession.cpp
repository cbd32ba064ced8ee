/*
 * Filters Qt's messages through one handler for the whole process and reads the environment to
 * tell whether a window can open. The handler and the guard share a plain flag, which the guard
 * sets and clears. The environment check catches an unset display variable before Qt starts; the
 * guard covers the start itself.
 */
#include "host/GuiSession.h"

#include "host/HostCommands.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace woning::host {

namespace {

QtMessageHandler previousHandler = nullptr;
bool guardingStart = false;

constexpr const char* NeedsSessionText = "zurv-host run heeft een grafische sessie nodig";
constexpr const char* WithoutDisplayHint =
    "; zonder scherm maakt woning-shots plaatjes van het venster (zie de README)";

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (guardingStart) {
        // Qt names the plug-in it could not start with a fatal message and then aborts; its
        // warnings before that only repeat the cause.
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s (het venstersysteem kon niet worden gestart)%s\n", NeedsSessionText,
                         WithoutDisplayHint);
            std::fflush(stderr);
            // Returning would let Qt abort. _Exit runs no destructors or exit handlers and need
            // not flush streams, hence the flush before it.
            std::_Exit(ExitFailure);
        }
        if (context.category && std::string_view(context.category).starts_with("qt.qpa")) return;
    }
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

void quietDefaultNotices() {
    // Runs once: a second installation would return filter itself as the previous handler, and
    // filter would then call itself without end.
    static const bool installed = [] {
        previousHandler = qInstallMessageHandler(filter);
        return true;
    }();
    (void)installed;
}

std::optional<std::string> missingGraphicalSession() {
    std::string_view platform = environment("QT_QPA_PLATFORM");
    if (platform.empty()) platform = "xcb";
    const auto without = [](const char* variable) {
        return std::string(NeedsSessionText) + " (" + variable + " is niet gezet)" + WithoutDisplayHint;
    };
    // Compares the start only, so that wayland-egl counts as wayland. A platform such as offscreen
    // matches neither test and needs no variable.
    if (platform.starts_with("xcb") && environment("DISPLAY").empty()) return without("DISPLAY");
    if (platform.starts_with("wayland") && environment("WAYLAND_DISPLAY").empty()) return without("WAYLAND_DISPLAY");
    return std::nullopt;
}

PlatformStartGuard::PlatformStartGuard() {
    quietDefaultNotices();
    guardingStart = true;
}

// A flag, not a counter: of two nested guards, the inner one ends the guarding for both.
PlatformStartGuard::~PlatformStartGuard() { guardingStart = false; }

}  // namespace woning::host
