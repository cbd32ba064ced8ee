#pragma once

#include "ui/FieldLink.h"
#include "ui/QueuedOnce.h"

#include <QObject>

#include <functional>
#include <string>

namespace woning::ui {

// The category of a data source's current record, as a grid's painting needs it: read when the
// record, the category or the dataset's state changes, never while painting, and once the
// notification is over when the dataset's rows are still unread. An empty category and a closed
// dataset read 0; so does a category that cannot be read (a stored value outside the storage
// contract), whose failure is reported once, after the notification. Its parent is the window
// whose error handling reports it.
class CategoryWatch : public QObject {
public:
    explicit CategoryWatch(QObject* parent);

    void bind(engine::DataSource* source, std::string fieldName);
    int category() const { return category_; }

    // Told after a category read later than its notification, so that what shows it is repainted.
    std::function<void()> onLateRead;

private:
    void changed();
    void read();

    FieldLink link_;
    int category_ = 0;
    QueuedOnce readLater_{*this, [this] {
        read();
        if (onLateRead) onLateRead();
    }};
};

}  // namespace woning::ui
