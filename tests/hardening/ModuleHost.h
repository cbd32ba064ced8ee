#pragma once

#include "entry/GetWoning.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace woning::testing {

// GetWoning of the built module library, loaded once per process as the suite's host loads it
// (never unloaded). Null when the library cannot be loaded.
GetWoningFunction builtGetWoning();

// Drives the modal runs of the module the way a host's user does, from a timer that fires while a
// modal run is up: every message box is answered (OK unless answerBox says otherwise) and
// recorded; the module window itself is handed once to whileShown (if set) and then closed. A
// watchdog hides every window after timeoutMs, so a window that refuses to close fails the test
// instead of hanging it.
class ScriptedUser : public QObject {
public:
    explicit ScriptedUser(std::function<void(QWidget&)> whileShown = {}, int timeoutMs = 30000);

    // Called for every message box; returns true for OK (or the box's accept button), false to
    // reject it. Without one every box gets OK.
    std::function<bool(const std::string& text)> answerBox;

    bool timedOut() const { return timedOut_; }
    const std::vector<std::string>& messageBoxes() const { return messageBoxes_; }
    void clearMessages() { messageBoxes_.clear(); }
    // A fresh run: whileShown runs again for the next module window.
    void rearm(std::function<void(QWidget&)> whileShown);

private:
    void tick();

    std::function<void(QWidget&)> whileShown_;
    std::vector<std::string> messageBoxes_;
    QTimer poll_;
    QTimer watchdog_;
    bool timedOut_ = false;
};

// Resident set size of this process in bytes, and its open file descriptors (Linux /proc).
long residentBytes();
int openDescriptors();

}  // namespace woning::testing
