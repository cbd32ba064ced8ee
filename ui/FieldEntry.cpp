// Field entry: the input edits' key filters and focus colours, Enter as a step to the next field,
// and the overview amounts that pass the focus on.
#include "ui/DataEdit.h"
#include "ui/DataGrid.h"
#include "ui/ErrorRecovery.h"
#include "ui/Hoofd.h"
#include "ui/KeyChars.h"
#include "ui/KeyFilters.h"
#include "ui/PageControl.h"

#include <QApplication>

namespace woning::ui {

namespace {

const QColor focusedBackground(0x00, 0x80, 0xC0);

bool takesTabFocus(const QWidget& w, const QWidget& window) {
    return w.window() == &window && (w.focusPolicy() & Qt::TabFocus) && w.isEnabled() && w.isVisible();
}

// The control the window sees as focused: a grid's cell editor counts as its grid.
QWidget* windowControlOf(QWidget* focus) {
    if (DataGrid* grid = gridOfCellEditor(focus)) return grid;
    return focus;
}

}  // namespace

void TFrm_Hoofd::DBEditEnter(QWidget* sender) {
    if (auto* edit = qobject_cast<DataEdit*>(sender)) edit->setColors(focusedBackground, Qt::white);
}

void TFrm_Hoofd::DBEditExit(QWidget* sender) {
    if (auto* edit = qobject_cast<DataEdit*>(sender)) edit->setColors(Qt::white, Qt::black);
}

// Every edit with the whole-number filter holds an amount of money, typed in whole euros.
void TFrm_Hoofd::DBEditKeyPressCijfers(QWidget* sender, QChar& key) { wholeEuroKeyFilter(sender, key); }

void TFrm_Hoofd::DBEditKeyPressCijfersExtra(QWidget*, QChar& key) { amountKeyFilter(key); }

void TFrm_Hoofd::GTDBForm1GTOnKeyPress(QChar& key) {
    if (!keychar::is(key, keychar::Enter)) return;
    // Only the grid itself counts: its open cell editor is a control of its own. The Enter goes on
    // to the grid, which sees it in the column it now stands in (or on the new row).
    if (auto* grid = qobject_cast<DataGrid*>(QApplication::focusWidget())) {
        grid->enterStep();
        return;
    }
    key = QChar(keychar::Null);
    focusNextTabStop(true);
}

void TFrm_Hoofd::focusNextTabStop(bool forward) {
    QWidget* start = windowControlOf(QApplication::focusWidget());
    if (!start || start->window() != this) return;
    QWidget* w = start;
    for (;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // Around the whole window: the control itself is its own next tab stop, which takes the
        // focus from its cell editor.
        if (!w || w == start) {
            if (takesTabFocus(*start, *this) && QApplication::focusWidget() != start) break;
            return;
        }
        // Children of the control left (a grid's viewport and editor) are part of it.
        if (start->isAncestorOf(w)) continue;
        if (takesTabFocus(*w, *this)) break;
    }
    if (!w) w = start;
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// The amounts of the overview are for reading: the focus goes on to the page control.
void TFrm_Hoofd::DBEdit20Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit21Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit10Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit12Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit6Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit7Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit8Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit16Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }
void TFrm_Hoofd::DBEdit9Enter(QWidget*) { PageControl1->setFocus(Qt::OtherFocusReason); }

}  // namespace woning::ui
