#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QMessageBox;

namespace woning::testing {

// How long a modal run may go without any modal run ending before a test calls it hung. It guards
// against a window that never closes, not against a slow machine: a sanitizer build on one busy
// core still ends a run in well under a second, and a test makes progress at every run that ends.
constexpr int ModalStallMs = 120000;

// Drives the modal runs of a test the way a host's user does, from a timer that fires while a
// modal run is up: every message box is recorded and answered OK (Escape where it has no OK), and
// any other modal window is closed, after whileShown has run once inside the first such run.
// A watchdog restarts whenever a modal run ends; when none has ended for stallMs it hides every
// window, which ends the runs, so a window that refuses to close fails the test instead of
// hanging it. A test that makes a thousand calls is thus bounded per call, never as a whole.
class ModalCloser : public QObject {
public:
    explicit ModalCloser(std::function<void(QWidget&)> whileShown = {}, int stallMs = ModalStallMs);

    bool timedOut() const { return timedOut_; }
    bool sawModuleWindow() const { return sawWindow_; }
    const std::vector<std::string>& messageBoxes() const { return messageBoxes_; }

private:
    void tick();
    void answer(QMessageBox& box);
    void noteRunEnds(QWidget* modal);

    std::function<void(QWidget&)> whileShown_;
    std::vector<std::string> messageBoxes_;
    QPointer<QWidget> watched_;
    QTimer poll_;
    QTimer boxes_;
    QTimer watchdog_;
    bool timedOut_ = false;
    bool sawWindow_ = false;
};

}  // namespace woning::testing
