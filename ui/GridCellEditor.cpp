#include "ui/GridCellEditor.h"

#include "engine/Field.h"
#include "ui/CellInset.h"
#include "ui/ControlEvents.h"
#include "ui/FieldLength.h"
#include "ui/FieldText.h"
#include "ui/KeyChars.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

namespace woning::ui {

GridCellEditor::GridCellEditor(QWidget& viewport, KeyHandler keys)
    : QObject(&viewport), viewport_(viewport), keys_(std::move(keys)) {}

void GridCellEditor::ensure() {
    if (edit_) return;
    edit_ = new GridInplaceEdit(&viewport_);
    const QWidget* grid = viewport_.parentWidget();
    edit_->setObjectName((grid ? grid->objectName() : QString()) + QStringLiteral("_InplaceEditor"));
    edit_->setFrame(false);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    edit_->setAcceptDrops(false);
    edit_->setAutoFillBackground(true);
    edit_->hide();
    edit_->installEventFilter(this);
    // textEdited fires for typing but not for setText(), so load() can fill the editor without
    // marking it modified.
    connect(edit_, &QLineEdit::textEdited, this, [this] { modified_ = true; });
}

bool GridCellEditor::isOpen() const { return edit_ && edit_->isVisible(); }

bool GridCellEditor::hasFocus() const { return edit_ && edit_->hasFocus(); }

void GridCellEditor::open(const engine::Field* field, const QFont& font, const QRect& cell, Qt::Alignment alignment) {
    ensure();
    if (isOpen()) return;
    edit_->setFont(font);
    // The typed text stands where the cell showed it: the editor lies a pixel inside the cell
    // and a line edit keeps two pixels of its own.
    const int margin = qMax(0, cellTextInset(font) - 3);
    // For an inset of 5 the margin is 2: 1 pixel of offset, 2 of the line edit's own and these 2
    // put the text at 5.
    edit_->setTextMargins(margin, 0, margin, 0);
    load(field, alignment);
    // load() selects only when the text differs, so reopening on an equal text needs this.
    edit_->selectAll();
    // Placed before it is shown, so that it never shows for a moment over another cell.
    edit_->setGeometry(editorRect(cell));
    edit_->show();
    edit_->setFocus(Qt::OtherFocusReason);
}

void GridCellEditor::close(QWidget& focusBack) {
    if (!isOpen()) return;
    // Also while a message box has the focus: its window gives the focus back to the editor when
    // the box closes, and a hidden editor would swallow the keys typed next.
    if (edit_->hasFocus() || edit_->window()->focusWidget() == edit_) focusBack.setFocus(Qt::OtherFocusReason);
    edit_->hide();
    modified_ = false;
}

void GridCellEditor::load(const engine::Field* field, Qt::Alignment alignment) {
    if (!edit_) return;
    const QString mask = field ? qtInputMask(field->def().editMask) : QString();
    if (edit_->inputMask() != mask) edit_->setInputMask(mask);
    limitToField(*edit_, field);
    const QString text = field ? QString::fromStdString(field->editText()) : QString();
    modified_ = false;
    if (edit_->text() != text) {
        edit_->setText(text);
        edit_->selectAll();
    }
    edit_->setAlignment(alignment);
}

// A cell at (10, 20) of 100 x 20 pixels gives (11, 21) and 98 x 17: one pixel off the left, top
// and right, two off the bottom.
QRect GridCellEditor::editorRect(const QRect& cell) { return cell.adjusted(1, 1, -1, -2); }

void GridCellEditor::place(const QRect& cell) {
    if (!isOpen() || !cell.isValid()) return;
    const QRect target = editorRect(cell);
    if (edit_->geometry() != target) edit_->setGeometry(target);
}

QString GridCellEditor::text() const {
    if (!edit_) return {};
    // With a mask, text() would drop the unfilled positions; displayText() keeps them, so the
    // other characters stay in their places.
    return edit_->inputMask().isEmpty() ? edit_->text() : edit_->displayText();
}

bool GridCellEditor::blank() const {
    if (!edit_) return true;
    const QString shown = edit_->text();
    return std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

void GridCellEditor::type(QChar ch, Qt::KeyboardModifiers modifiers) {
    if (!isOpen()) return;
    const bool backspace = keychar::is(ch, keychar::Backspace);
    QKeyEvent typed(QEvent::KeyPress, backspace ? Qt::Key_Backspace : 0, modifiers, QString(ch));
    // While this is set, eventFilter() does not offer the key to the handler. The rollback
    // restores it even if the delivery throws.
    const QScopedValueRollback typing(typing_, true);
    deliverInternalKey(*edit_, typed);
}

QColor GridCellEditor::color() const { return edit_ ? edit_->palette().color(QPalette::Base) : QColor(); }

void GridCellEditor::setColor(const QColor& color) {
    if (!edit_) return;
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    edit_->setPalette(p);
}

bool GridCellEditor::leavesToGrid(const QKeyEvent& event) const {
    const int key = event.key();
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    // A selection keeps Left and Right in the editor, so just after open() has selected a
    // non-empty text the first arrow key only drops the selection.
    const bool selection = edit_ && edit_->hasSelectedText();
    const bool atStart = edit_ && edit_->cursorPosition() == 0 && !selection;
    const bool atEnd = edit_ && edit_->cursorPosition() == edit_->text().size() && !selection;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    case Qt::Key_Delete: return ctrl;
    case Qt::Key_Left: return atStart;
    case Qt::Key_Right: return atEnd;
    default: return false;
    }
}

// True stops the key before the line edit sees it; false lets it be typed, as happens for each key
// when no handler was given.
bool GridCellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress || typing_ || !keys_) return false;
    return keys_(static_cast<QKeyEvent*>(event));
}

}  // namespace woning::ui
