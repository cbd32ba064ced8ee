/*
 * Marks key events that controls send on themselves, and reduces a key event to one character.
 */
#include "ui/ControlEvents.h"

#include "ui/KeyChars.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace woning::ui {

namespace {
int internalDeliveries = 0;
}

void deliverInternalKey(QObject& receiver, QKeyEvent& event) {
    // A count, not a flag, so that a nested delivery ending leaves the outer one marked; the
    // rollback also runs on an exception.
    const QScopedValueRollback delivering(internalDeliveries, internalDeliveries + 1);
    QCoreApplication::sendEvent(&receiver, &event);
}

bool deliveringInternalKey() { return internalDeliveries > 0; }

QChar typedCharacter(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(keychar::Enter);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(keychar::Tab);
    case Qt::Key_Backspace: return QChar(keychar::Backspace);
    case Qt::Key_Escape: return QChar(keychar::Escape);
    default: break;
    }
    // Control characters pass, such as 1 for Ctrl+A; 127 and texts of several UTF-16 units give
    // null.
    if (text.size() == 1 && (text[0].isPrint() || text[0].unicode() < keychar::Space)) return text[0];
    return QChar(keychar::Null);
}

}  // namespace woning::ui
