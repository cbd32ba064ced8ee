/*
 * Shows plain, wrapped text in a sunken frame without scroll bars and passes focus changes on to
 * the optional onEnter and onExit handlers. The handlers run inside the guard, and the document
 * margin is derived from the current font.
 */
#include "ui/Memo.h"

#include "ui/CellInset.h"
#include "ui/Guard.h"

#include <QEvent>

namespace woning::ui {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As the classic memo: a line longer than the area goes on below instead of being cut off.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(cellTextInset(font()));
}

void Memo::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The margin is a fixed number once set, so it is worked out again for the new font.
    if (event->type() == QEvent::FontChange) document()->setDocumentMargin(cellTextInset(font()));
}

void Memo::setColors(const QColor& background, const QColor& text) {
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, text);
    setPalette(p);
}

QStringList Memo::lines() const {
    QString all = toPlainText();
    // Splitting an empty text would give one empty line instead of none.
    return all.isEmpty() ? QStringList() : all.split(u'\n');
}

void Memo::setLines(const QStringList& lines) {
    // Setting the text resets the caret and the undo history, so equal lines leave both alone.
    if (lines == this->lines()) return;
    setPlainText(lines.join(u'\n'));
}

void Memo::addLine(const QString& line) { appendPlainText(line); }

void Memo::focusInEvent(QFocusEvent* event) {
    FocusDispatcher::of(*this);
    QPlainTextEdit::focusInEvent(event);
}

void Memo::controlEntered() {
    guarded(this, [this] {
        if (onEnter) onEnter(this);
    });
}

void Memo::controlExited() {
    guarded(this, [this] {
        if (onExit) onExit(this);
    });
}

}  // namespace woning::ui
