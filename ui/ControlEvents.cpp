#include "ui/ControlEvents.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace woning::ui {

namespace {
int internalDeliveries = 0;
}

void deliverInternalKey(QObject& receiver, QKeyEvent& event) {
    ++internalDeliveries;
    try {
        QCoreApplication::sendEvent(&receiver, &event);
    } catch (...) {
        --internalDeliveries;
        throw;
    }
    --internalDeliveries;
}

bool deliveringInternalKey() { return internalDeliveries > 0; }

QChar typedCharacter(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QChar(9);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Escape: return QChar(27);
    default: break;
    }
    if (text.size() == 1 && (text[0].isPrint() || text[0].unicode() < 32)) return text[0];
    return QChar(0);
}

}  // namespace woning::ui
