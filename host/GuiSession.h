#pragma once

#include <optional>
#include <string>

namespace woning::host {

// How the host program meets Qt's start-up as a newcomer sees it.

// Installs a message handler that drops the notices of Qt that only say it chose a default for
// the user (the runtime directory when XDG_RUNTIME_DIR is unset) and passes every other message
// on as before. Installed once at the start of the program.
void quietDefaultNotices();

// Why a window cannot be shown in this session, as one line for the user; nullopt when a
// graphical session is there as far as the environment tells: the platform Qt would choose
// (QT_QPA_PLATFORM, else X11) finds its display variable set, or needs no display at all.
std::optional<std::string> missingGraphicalSession();

// While it lives, a platform plug-in that cannot start (a display named but not reachable) ends the
// program with that one line and exit code 1 instead of Qt's abort with its plug-in list.
class PlatformStartGuard {
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace woning::host
