#include "ui/Label.h"

#include <QPainter>

namespace woning::ui {

void drawFittedText(QPainter& painter, const QRect& rect, const QString& text, int flags) {
    QFont font = painter.font();
    if (rect.width() > 0 && QFontMetrics(font).horizontalAdvance(text) > rect.width()) {
        // Trailing blanks need not fit: only the visible text is narrowed.
        QString visibleText = text;
        while (visibleText.endsWith(u' ')) visibleText.chop(1);
        const int visible = QFontMetrics(font).horizontalAdvance(visibleText);
        if (visible > rect.width()) {
            font.setStretch(qMax(50, rect.width() * 100 / visible));
            painter.setFont(font);
        }
    }
    painter.drawText(rect, flags, text);
}

Label::Label(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Label::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Label::setFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    drawFittedText(painter, rect(), caption_, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
}

}  // namespace woning::ui
