/*
 * Paints a panel from the outside in: fill, outer bevel, inner bevel, then the caption. One
 * rectangle is passed from step to step and drawBevel shrinks it, so each part lands inside the
 * one before. The setters store their value and ask for a repaint.
 */
#include "ui/Panel.h"

#include <QPainter>

namespace woning::ui {

void drawBevel(QPainter& painter, QRect& rect, form::Bevel bevel, int width, const QColor& face) {
    if (bevel == form::Bevel::None) return;
    const QColor light = toQColor(clBtnHighlight);
    const QColor dark = toQColor(clBtnShadow);
    for (int i = 0; i < width; ++i) {
        // Any kind other than Raised and Lowered keeps the face colour here, so it takes up its
        // width without showing.
        QColor topLeft = face;
        QColor bottomRight = face;
        if (bevel == form::Bevel::Raised) {
            topLeft = light;
            bottomRight = dark;
        } else if (bevel == form::Bevel::Lowered) {
            topLeft = dark;
            bottomRight = light;
        }
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        // Drawn second, these two sides take the bottom-left and top-right corner pixels.
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        // The next ring lies one pixel further in: with width 2, a rectangle of 100 x 50 ends as
        // 96 x 46.
        rect.adjust(1, 1, -1, -1);
    }
}

Panel::Panel(QWidget* parent) : QWidget(parent), color_(toQColor(clBtnFace)) {}

void Panel::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Panel::setBevels(const form::Bevels& bevels) {
    bevels_ = bevels;
    update();
}

void Panel::setCaption(const QString& caption, form::Align alignment) {
    caption_ = caption;
    alignment_ = alignment;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    painter.fillRect(r, color_);
    drawBevel(painter, r, bevels_.outer, bevels_.width, color_);
    drawBevel(painter, r, bevels_.inner, bevels_.width, color_);
    // A caption of spaces alone counts as none.
    if (caption_.trimmed().isEmpty()) return;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= alignment_ == form::Align::Left    ? Qt::AlignLeft
             : alignment_ == form::Align::Right ? Qt::AlignRight
                                                : Qt::AlignHCenter;
    painter.drawText(r, flags, caption_);
}

}  // namespace woning::ui
