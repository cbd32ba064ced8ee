#include "ui/DataText.h"

#include <QPainter>

#include "data/engine/Field.h"
#include "ui/FieldText.h"

namespace woning::ui {

DataText::DataText(QWidget* parent)
    : QWidget(parent),
      link_({.stateChanged = [this] { showFieldValue(); },
             .dataChanged = [this] { showFieldValue(); },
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

void DataText::showFieldValue() {
    try {
        engine::Field* f = link_.field();
        text_ = f ? QString::fromStdString(f->displayText()) : QString();
        alignment_ = f ? toQtAlignment(f->def().alignment) : Qt::AlignLeft;
    } catch (...) {
        text_.clear();
    }
    update();
}

void DataText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), (alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine, text_);
}

}  // namespace woning::ui
