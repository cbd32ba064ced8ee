#include "ui/DataText.h"

#include "engine/Field.h"
#include "ui/FieldText.h"
#include "ui/Guard.h"

#include <QPainter>

namespace woning::ui {

DataText::DataText(QWidget* parent)
    : QWidget(parent),
      link_({.stateChanged = [this] { fieldValueChanged(); },
             .dataChanged = [this] { fieldValueChanged(); },
             .updateRecord = {},
             .anyFieldChanged = {}}) {
    setFocusPolicy(Qt::NoFocus);
}

void DataText::bind(engine::DataSource* source, std::string fieldName) { link_.bind(source, std::move(fieldName)); }

void DataText::setFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void DataText::fieldValueChanged() {
    outOfDate_ = true;
    readLater();
}

void DataText::readLater() { readLater_.request(); }

void DataText::readFieldValue() const {
    if (!outOfDate_) return;
    outOfDate_ = false;
    try {
        engine::Field* f = link_.field();
        text_ = f ? QString::fromStdString(f->displayText()) : QString();
        alignment_ = f ? toQtAlignment(f->def().alignment) : Qt::AlignLeft;
    } catch (...) {
        text_.clear();
        // Read again only at the field's next change, so a paint does not report it twice.
        reportLater(const_cast<DataText*>(this), std::current_exception());
    }
}

QString DataText::text() const {
    readFieldValue();
    return text_;
}

void DataText::paintEvent(QPaintEvent*) {
    // Shown before it was first read (a paint before the queue ran): the read follows.
    if (outOfDate_) readLater();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), (alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, text_);
}

}  // namespace woning::ui
