#pragma once

#include "entry/GetWoning.h"

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

namespace woning::testing {

// GetWoning of the built module library, loaded once per process as the suite's host loads it
// (never unloaded). Null when the library cannot be loaded.
GetWoningFunction builtGetWoning();

// Drives the modal runs of the module the way a host's user does, from a timer that fires while a
// modal run is up: every message box gets OK and is recorded, and the module window is closed. A
// watchdog hides every window after timeoutMs, so a window that refuses to close fails the test
// instead of hanging it.
class ScriptedUser : public QObject {
public:
    explicit ScriptedUser(int timeoutMs = 30000);

    bool timedOut() const { return timedOut_; }
    const std::vector<std::string>& messageBoxes() const { return messageBoxes_; }

private:
    void tick();

    std::vector<std::string> messageBoxes_;
    QTimer poll_;
    QTimer watchdog_;
    bool timedOut_ = false;
};

// Resident set size of this process in bytes, and its open file descriptors (Linux /proc).
long residentBytes();
int openDescriptors();

}  // namespace woning::testing
