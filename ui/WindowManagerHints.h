#pragma once

class QWidget;

namespace woning::ui {

// Asks the window manager for a frame with the system menu and the close box only: no minimise,
// no maximise, and no moving by the user (the window is placed at the host's corner and stays
// there without moving itself back). Call it once the window has its platform window and before
// it is mapped; a window manager reads these hints when it takes the window on.
//
// Qt's own hints leave minimise to the manager's discretion, and openbox offers it on every
// dialog: a minimised module would leave the user with a blank screen, its host being hidden.
// On X11 the window is therefore announced as a tool bar window, the one kind of framed window
// that openbox (and every manager that follows the desktop hints) never minimises or maximises,
// and its Motif hints allow closing only. Elsewhere nothing is done: Windows draws the frame from
// the window's own flags.
void offerOnlyTheCloseBox(QWidget& window);

}  // namespace woning::ui
