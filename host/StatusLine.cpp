#include "host/StatusLine.h"

#include <QEvent>

#include <algorithm>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>

namespace woning::host {

namespace {

constexpr int Margin = 6;  // as QStatusBar keeps its message from the left edge
constexpr int Flags = Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusLine"));
    keepHeight();
    connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

void StatusLine::keepHeight() { setFixedHeight(fontMetrics().lineSpacing() * Lines + 8); }

QRect StatusLine::messageRect() const {
    const int grip = isSizeGripEnabled() ? style()->pixelMetric(QStyle::PM_SizeGripSize, nullptr, this) : 0;
    // A permanent item sits at the right end; the message keeps clear of it from the start, before
    // a layout has placed it.
    int items = 0;
    for (const QWidget* item : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!item->isHidden() && !qobject_cast<const QSizeGrip*>(item))
            items += std::max(item->sizeHint().width(), item->minimumWidth()) + Margin;
    return rect().adjusted(Margin, 1, -(Margin + grip + items), -1);
}

bool StatusLine::fits(const QString& text) const {
    const QRect area = messageRect();
    const QRect needed = fontMetrics().boundingRect(QRect(0, 0, area.width(), 1 << 20), Flags, text);
    return needed.width() <= area.width() && needed.height() <= area.height();
}

int StatusLine::widthFor(const QString& text) const {
    const int chrome = width() - messageRect().width();
    const int oneLine = fontMetrics().horizontalAdvance(text);
    // The narrowest width whose wrapping still needs no more than the lines there are; wrapping
    // at words needs a little more than the line's share, so search up from it.
    for (int inner = oneLine / Lines; inner < oneLine; inner += 8) {
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, inner, 1 << 20), Flags, text);
        if (needed.height() <= fontMetrics().lineSpacing() * Lines && needed.width() <= inner) return inner + chrome;
    }
    return oneLine + chrome;
}

void StatusLine::paintEvent(QPaintEvent*) {
    // QStatusBar's own painting, but with the message wrapped instead of cut; its permanent items
    // draw no frame of their own.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    const QString message = currentMessage();
    if (message.isEmpty()) return;
    painter.setPen(palette().windowText().color());
    painter.drawText(messageRect(), Flags, message);
}

void StatusLine::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange) keepHeight();
}

}  // namespace woning::host
