#pragma once

#include <string>

namespace woning::entry {

// The host window operations and the shell services of the module. The host hands its main window
// over as a native window id (data::CallState::HostWindow). The Qt implementation lives in the
// window layer; tests script it. Paths are UTF-8.
class Platform {
public:
    virtual ~Platform() = default;
    // Hides the host's main window. A null id, or an id that names no window the platform can
    // reach, is passed over.
    virtual void hideHostWindow(void* hostWindow) = 0;
    // Shows the host's main window again in its restored state (neither minimised nor maximised).
    virtual void restoreHostWindow(void* hostWindow) = 0;

    // True where the shell steps of Windows apply (its system folders, the calculator's window
    // class); elsewhere the desktop's own programs stand in for them.
    virtual bool isWindows() const = 0;
    // Opens a file with the system's default application in a normal window (on Windows the
    // shell's "open"). Whether that worked is not reported: a missing file shows whatever the
    // system shows by itself, nothing from the module.
    virtual void openFile(const std::string& path) = 0;
    // Starts a program in a normal window, without arguments; the outcome is not reported.
    virtual void startProgram(const std::string& path) = 0;
    // The full path of a program of that name on the search path, or "" when there is none.
    virtual std::string findProgram(const std::string& name) const = 0;
    // True when path names an existing file (not a folder).
    virtual bool fileExists(const std::string& path) const = 0;
    // True when path names an executable file.
    virtual bool isExecutable(const std::string& path) const = 0;
    // The folder of the executable of the program that loaded the module (not of the module's own
    // library), the process's current directory and the Windows folder ("" elsewhere); none of
    // them ends in a separator.
    virtual std::string hostExecutableFolder() const = 0;
    virtual std::string currentDirectory() const = 0;
    virtual std::string windowsFolder() const = 0;
    // Makes the first top-level window of the window class stay above all ordinary windows,
    // without activating, moving or sizing it; nothing when there is none (and off Windows).
    virtual void keepWindowOnTop(const std::string& windowClass) = 0;
};

}  // namespace woning::entry
