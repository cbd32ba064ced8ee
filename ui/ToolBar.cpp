/*
 * Painting works from stored state: the setters keep their values and call update(), and
 * paintEvent() later draws bar, edges and title from the members. The client widget is a plain
 * child with no background of its own by default, so a title on the bar shows through it.
 */
#include "ui/ToolBar.h"

#include "ui/Colours.h"
#include "ui/Panel.h"

#include <QPainter>

namespace woning::ui {

ToolBar::ToolBar(QWidget* parent) : QWidget(parent), client_(new QWidget(this)), color_(toQColor(clBtnFace)) {
    client_->setObjectName(QStringLiteral("ToolBarClient"));
    setFocusPolicy(Qt::NoFocus);
}

void ToolBar::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ToolBar::drawTitle(const QString& text, const QFont& font, const QColor& color, QPoint topLeft) {
    title_ = text;
    titleFont_ = font;
    titleColor_ = color;
    titleAt_ = topLeft;
    update();
}

void ToolBar::clearTitle() {
    title_.clear();
    update();
}

void ToolBar::resizeEvent(QResizeEvent*) {
    // A bar of 200 x 30 gives the client area 196 x 26 at (2, 2).
    client_->setGeometry(rect().adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth));
    // Emptying the text is enough: paintEvent() returns early on it and never reads the old font,
    // colour and position.
    title_.clear();
}

void ToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect r = rect();
    painter.fillRect(r, color_);
    drawBevel(painter, r, form::Bevel::Raised, 1, color_);
    drawBevel(painter, r, form::Bevel::Lowered, 1, color_);
    if (title_.isEmpty()) return;
    painter.setFont(titleFont_);
    const QFontMetrics metrics(titleFont_);
    const QRect textRect(titleAt_, QSize(metrics.horizontalAdvance(title_), metrics.height()));
    painter.fillRect(textRect, color_);
    painter.setPen(titleColor_);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title_);
}

}  // namespace woning::ui
