/*
 * Keeps a row of panel records and paints them from left to right as sunken cells, with its own
 * text or through the window's handler. Setters change a record and schedule a repaint. Positions
 * are not stored but summed from the widths at each request, so a new width moves the panels after
 * it. The index check in panel() also guards the setters and panelRect.
 */
#include "ui/StatusBar.h"

#include "ui/Colours.h"
#include "ui/Guard.h"
#include "ui/Panel.h"

#include <QPainter>

#include <stdexcept>

namespace woning::ui {

namespace {
// Pixels left open between two neighbouring panels.
constexpr int panelGap = 2;
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), color_(toQColor(clBtnFace)) { setFocusPolicy(Qt::NoFocus); }

void StatusBar::addPanel(const PanelInfo& panel) {
    panels_.push_back(panel);
    update();
}

const StatusBar::PanelInfo& StatusBar::panel(int index) const {
    if (index < 0 || index >= panelCount()) throw std::out_of_range("status panel index");
    return panels_[static_cast<std::size_t>(index)];
}

void StatusBar::setPanelText(int index, const QString& text) {
    // Called only for its range check, which throws before the unchecked access below.
    panel(index);
    panels_[static_cast<std::size_t>(index)].text = text;
    update();
}

void StatusBar::setPanelWidth(int index, int width) {
    panel(index);
    panels_[static_cast<std::size_t>(index)].width = width;
    update();
}

void StatusBar::setPanelOwnerDrawn(int index, bool ownerDrawn) {
    panel(index);
    // Draw handlers set this flag while the bar paints; without the early return each paint would
    // schedule the next one.
    if (panels_[static_cast<std::size_t>(index)].ownerDrawn == ownerDrawn) return;
    panels_[static_cast<std::size_t>(index)].ownerDrawn = ownerDrawn;
    update();
}

// With widths 50 and 80 before a last panel and a bar 20 high, panel 1 starts at 50 + 2 = 52, so
// its rectangle is x 53, y 3, 78 wide and 16 high. The last panel ignores its stored width and
// takes what is left, never less than 0.
QRect StatusBar::panelRect(int index) const {
    panel(index);
    int left = 0;
    for (int i = 0; i < index; ++i) left += panels_[static_cast<std::size_t>(i)].width + panelGap;
    const int width =
        index == panelCount() - 1 ? qMax(0, this->width() - left) : panels_[static_cast<std::size_t>(index)].width;
    // The sunken frame takes one pixel on each side; the panel's own rectangle lies within it.
    return QRect(left + 1, 3, qMax(0, width - 2), qMax(0, height() - 4));
}

void StatusBar::setColor(const QColor& color) {
    color_ = color;
    update();
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    painter.setFont(font());
    for (int i = 0; i < panelCount(); ++i) {
        const QRect inner = panelRect(i);
        QRect frame = inner.adjusted(-1, -1, 1, 1);
        drawBevel(painter, frame, form::Bevel::Lowered, 1, color_);
        const PanelInfo& info = panels_[static_cast<std::size_t>(i)];
        // Saved for each panel, so the clip, pen and modes set here or by a handler do not reach
        // the next panel.
        painter.save();
        painter.setClipRect(inner);
        painter.fillRect(inner, toQColor(clBtnFace));
        painter.setBackground(toQColor(clBtnFace));
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setPen(palette().color(QPalette::WindowText));
        // An owner-drawn panel without a handler stays an empty button-face cell; its text is not
        // drawn.
        if (info.ownerDrawn) {
            if (onDrawPanel) {
                guarded(this, [&] { onDrawPanel(this, i, inner, painter); });
            }
        } else {
            painter.setBackgroundMode(Qt::TransparentMode);
            painter.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             info.text);
        }
        painter.restore();
    }
}

}  // namespace woning::ui
