#pragma once

#include "entry/OpeningFlow.h"
#include "entry/SavingFlow.h"

#include <QObject>

class QWidget;

namespace woning::data {
struct CallState;
class TDataModule1;
}

namespace woning::ui {

// Runs the opening, saving and closing flows of one call from the Qt events of the window:
//   - the window being shown (by its modal run): FormShow;
//   - a close by the close box or the system menu (a spontaneous close): the system-command
//     steps first; when they end the command, the close is ignored;
//   - every close, also the window's own close(): the close query, and when it agrees the close
//     event (FormClose); a refused close is ignored and the window stays open;
//   - a move of the shown, active window by the window system (dragging it by its title bar):
//     the system-command steps, when the move happens; a move cannot be undone, so their answer
//     is not used. Moves the program makes before the window is shown or active do not count.
// A reject() that bypasses the close event (the Escape key of a QDialog) bypasses the flows too;
// the window routes it through close() instead.
// The flows never throw, so no exception reaches Qt from here. The window, the view, the data
// module and the call state must outlive the binding.
class HoofdViewBinding : public QObject {
    Q_OBJECT
public:
    HoofdViewBinding(QWidget& window, entry::HoofdView& view, data::TDataModule1& dataModule,
                     const data::CallState& callState);
    ~HoofdViewBinding() override;

    entry::OpeningFlow& opening() { return opening_; }
    entry::SavingFlow& saving() { return saving_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    entry::OpeningFlow opening_;
    entry::SavingFlow saving_;
};

}  // namespace woning::ui
