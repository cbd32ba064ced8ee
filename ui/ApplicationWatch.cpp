/*
 * Adds or removes the object as application-wide event filter; a repeated request, or one without
 * an application object, changes nothing.
 */
#include "ui/ApplicationWatch.h"

#include <QCoreApplication>

namespace woning::ui {

void ApplicationWatch::setWatching(bool on) {
    if (on == watching_ || !qApp) return;
    watching_ = on;
    if (on) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

}  // namespace woning::ui
