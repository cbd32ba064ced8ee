#include "ui/Label.h"

#include <QPainter>

namespace woning::ui {

void drawFittedText(QPainter& painter, const QRect& rect, const QString& text, int flags) {
    const QFontMetrics metrics(painter.font(), painter.device());
    QString visibleText = text;
    while (visibleText.endsWith(u' ')) visibleText.chop(1);
    const int visible = metrics.horizontalAdvance(visibleText);
    // A pixel of room for the overhang of the last glyph.
    if (rect.width() <= 0 || (visible + 1 < rect.width() && metrics.horizontalAdvance(text) <= rect.width())) {
        painter.drawText(rect, flags, text);
        return;
    }
    // A label sized to its caption was sized with its trailing blanks, and whatever lies to its
    // right (on the overview, an amount) may start within them: the narrowed text keeps their share.
    const qreal factor = qMax<qreal>(0.5, static_cast<qreal>(rect.width() - 1) / metrics.horizontalAdvance(text));
    painter.save();
    painter.translate(rect.left(), 0);
    painter.scale(factor, 1.0);
    const QRect scaled(0, rect.top(), qRound(rect.width() / factor), rect.height());
    painter.drawText(scaled, (flags & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft, visibleText);
    painter.restore();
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

QFont Label::paintFont() const {
    QFont fitted = font();
    if (fitted.pixelSize() <= 0) return fitted;
    // A line of a substituted font stands taller than the classic font's cell of the same height.
    while (fitted.pixelSize() > 6 && QFontMetrics(fitted, this).height() > height())
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(paintFont());
    painter.setPen(palette().color(QPalette::WindowText));
    drawFittedText(painter, rect(), caption_, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
}

}  // namespace woning::ui
