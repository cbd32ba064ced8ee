/*
 * Both link notifications end in one handler, which reads the category at once or queues the read;
 * a failed read goes to reportLater.
 */
#include "ui/CategoryWatch.h"

#include "ui/GridBehaviour.h"
#include "ui/Guard.h"


namespace woning::ui {

CategoryWatch::CategoryWatch(QObject* parent)
    : QObject(parent),
      link_({.stateChanged = [this] { changed(); },
             .dataChanged = [this] { changed(); },
             .updateRecord = {},
             .anyFieldChanged = {}}) {}

void CategoryWatch::bind(engine::DataSource* source, std::string fieldName) {
    link_.bind(source, std::move(fieldName));
}

void CategoryWatch::changed() {
    if (link_.recordAtHand()) {
        read();
        return;
    }
    // Keeps the previous record's category from being painted while the read is queued.
    category_ = 0;
    readLater_.request();
}

void CategoryWatch::read() {
    // Reset first, so that a read that throws leaves 0.
    category_ = 0;
    try {
        category_ = categoryOf(link_.field());
    } catch (...) {
        reportLater(this, std::current_exception());
    }
}

}  // namespace woning::ui
