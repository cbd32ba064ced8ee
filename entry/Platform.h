#pragma once

namespace woning::entry {

// The host window operations of the module. The host hands its main window over as a native
// window id (data::CallState::HostWindow). The Qt implementation lives in the window layer.
class Platform {
public:
    virtual ~Platform() = default;
    // Hides the host's main window. A null id, or an id that names no window the platform can
    // reach, is passed over.
    virtual void hideHostWindow(void* hostWindow) = 0;
    // Shows the host's main window again in its restored state (neither minimised nor maximised).
    virtual void restoreHostWindow(void* hostWindow) = 0;
};

}  // namespace woning::entry
