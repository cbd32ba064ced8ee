/*
 * Filters the events of the whole application and reacts when a QMessageBox gets its Show event.
 * The failure is recorded at once, but reject() is queued, because the filter runs before the box
 * has handled the event. The event itself is passed on, so the box still opens and its loop
 * delivers the queued call.
 */
#include "qtsupport/UnexpectedBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>

namespace woning::testing {

UnexpectedBoxes::UnexpectedBoxes() { QApplication::instance()->installEventFilter(this); }

UnexpectedBoxes::~UnexpectedBoxes() { QApplication::instance()->removeEventFilter(this); }

bool UnexpectedBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            ADD_FAILURE() << "unexpected message box \"" << box->windowTitle().toStdString()
                          << "\": " << box->text().toStdString();
            // Closed from the box's own modal loop, which starts once it is shown.
            QMetaObject::invokeMethod(
                box, [shown = QPointer<QMessageBox>(box)] {
                    if (shown) shown->reject();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace woning::testing
