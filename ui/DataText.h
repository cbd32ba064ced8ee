#pragma once

#include <string>

#include <QWidget>

#include "ui/FieldLink.h"

namespace woning::ui {

// The read-only data text: shows its field's display text in its font and font colour over the
// parent's background, aligned as the field, and follows every change of the field.
class DataText : public QWidget {
    Q_OBJECT
public:
    explicit DataText(QWidget* parent = nullptr);

    void bind(engine::DataSource* source, std::string fieldName);
    engine::DataSource* dataSource() const { return link_.source(); }
    QString text() const { return text_; }
    void setFontColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showFieldValue();

    FieldLink link_;
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

}  // namespace woning::ui
