#pragma once

#include "ui/FieldLink.h"
#include "ui/QueuedOnce.h"

#include <QWidget>

#include <string>

namespace woning::ui {

// The read-only data text: shows its field's display text in its font and font colour over the
// parent's background, aligned as the field, and follows every change of the field. A change
// only marks the text out of date; it is formatted once the notification is over (or earlier
// when asked for), once however many changes came before. A paint only paints the text formatted
// last: reading the field there could read the dataset's unread rows, a statement that can fail.
class DataText : public QWidget {
    Q_OBJECT
public:
    explicit DataText(QWidget* parent = nullptr);

    void bind(engine::DataSource* source, std::string fieldName);
    engine::DataSource* dataSource() const { return link_.source(); }
    QString text() const;
    void setFontColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fieldValueChanged();
    void readFieldValue() const;
    void readLater();

    FieldLink link_;
    mutable QString text_;
    mutable Qt::Alignment alignment_ = Qt::AlignLeft;
    mutable bool outOfDate_ = true;
    QueuedOnce readLater_{*this, [this] {
        readFieldValue();
        update();
    }};
};

}  // namespace woning::ui
