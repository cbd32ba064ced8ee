#include "ui/HoofdViewBinding.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWidget>

namespace woning::ui {

HoofdViewBinding::HoofdViewBinding(QWidget& window, entry::HoofdView& view, data::TDataModule1& dataModule,
                                   const data::CallState& callState)
    : window_(window), opening_(view, dataModule, callState), saving_(view, dataModule, callState, opening_) {
    window_.installEventFilter(this);
}

HoofdViewBinding::~HoofdViewBinding() { window_.removeEventFilter(this); }

bool HoofdViewBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    switch (event->type()) {
    case QEvent::Show:
        // A spontaneous show is the window system handing a minimised window back; only the
        // modal run's own show opens the data.
        if (!event->spontaneous()) opening_.FormShow();
        return false;
    case QEvent::Close: {
        if (!window_.isVisible()) return false;
        auto* close = static_cast<QCloseEvent*>(event);
        if (close->spontaneous() && !saving_.systemCommand()) {
            close->ignore();
            return true;
        }
        if (!saving_.GTDBForm1GTOnCloseQuery()) {
            close->ignore();
            return true;
        }
        saving_.FormClose();
        return false;
    }
    case QEvent::Move:
        // The window system also reports where it first places the window; a drag by the title
        // bar moves the window the user is working in, which is active by then.
        if (event->spontaneous() && window_.isVisible() && window_.isActiveWindow()) saving_.systemCommand();
        return false;
    default:
        return false;
    }
}

}  // namespace woning::ui
