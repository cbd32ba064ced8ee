#pragma once

#include "entry/OpeningFlow.h"
#include "entry/SavingFlow.h"
#include "ui/ApplicationWatch.h"

#include <QObject>

#include <memory>

class QWidget;

namespace woning::data {
struct CallState;
class TDataModule1;
}  // namespace woning::data

namespace woning::ui {

// Runs the opening, saving and closing flows of one call from the Qt events of the window:
//   - the window being shown (by its modal run): FormShow;
//   - a system command: the system-command steps, once per command and before it takes effect
//     where the window system lets the module see it first (systemCommandRuns() counts them):
//       - the close box or the system menu's close (a spontaneous close): first; when they end
//         the command, the close is ignored;
//       - moving the shown, active window by the window system (a drag by its title bar): at the
//         first move of the drag; the drag's further moves belong to the same command, until the
//         user's next key, click or wheel turn starts another. Moves the program makes before the
//         window is shown or active do not count;
//       - opening the menu bar by a click on one of its items, by F10 (which opens its first
//         menu), or by Alt alone where the style opens the menu bar with it: before the menu bar
//         takes the focus, so that the control that had it is saved; when they end a click or
//         F10, the menu stays closed (Alt's keyboard mode cannot be refused);
//       - on Windows, every system command the window system sends (WM_SYSCOMMAND) runs them
//         before the command, and the close box, moves and the system menu come only that way;
//   - every close, also the window's own close(): the close query (a close that is neither the
//     close box's nor "Afsluiten"'s is a new action of the user, HoofdView::shownErrors), and when it agrees the close
//     event (FormClose), after which the window hides and the modal run ends; a refused close is
//     ignored and the window stays open.
// A close event that arrives while another is being answered (the window system asking again
// while a question of the first is open) is ignored: the first one's answer decides.
// A reject() that bypasses the close event (the Escape key of a QDialog) bypasses the flows too;
// the window routes it through close() instead.
// While the window is shown, the binding watches the application's input events for the above;
// a hidden window costs other windows nothing per event.
// Every event reaches the flows through the guard, so no exception reaches Qt from here. The window, the view, the data
// module and the call state must outlive the binding.
class HoofdViewBinding : public QObject {
    Q_OBJECT
public:
    HoofdViewBinding(QWidget& window, entry::HoofdView& view, data::TDataModule1& dataModule,
                     const data::CallState& callState);
    ~HoofdViewBinding() override;

    entry::OpeningFlow& opening() { return opening_; }
    entry::SavingFlow& saving() { return saving_; }
    int systemCommandRuns() const { return systemCommandRuns_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class NativeCommands;
    bool runSystemCommand(entry::SystemCommand command = entry::SystemCommand::Other);
    bool windowEvent(QEvent* event);
    // An input event anywhere in the application while the window is shown; true swallows it.
    bool inputEvent(QObject* receiver, QEvent* event);

    QWidget& window_;
    entry::HoofdView& view_;
    entry::OpeningFlow opening_;
    entry::SavingFlow saving_;
    // The application's input events, seen while the window is shown.
    ApplicationWatch inputWatch_;
    std::unique_ptr<NativeCommands> native_;
    bool inDrag_ = false;
    // While a close event is being answered (its questions run an event loop of their own).
    bool answeringClose_ = false;
    int systemCommandRuns_ = 0;
};

}  // namespace woning::ui
