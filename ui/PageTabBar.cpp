/*
 * Paints the tab row by hand and turns clicks and arrow keys into requests for another page. Such
 * a request goes to the owner's selectPage, so that its events are raised and it can refuse; the
 * painting then follows currentIndex. The mouse handlers keep hot_ in step with the tab under the
 * pointer, and the stored width and height drive the layout through the size hints.
 */
#include "ui/PageTabBar.h"

#include "ui/Colours.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace woning::ui {

namespace {
const QColor hotTrackColor(0x00, 0x66, 0xCC);
}

PageTabBar::PageTabBar(PageControl& owner) : QTabBar(&owner), owner_(owner) {
    setObjectName(QStringLiteral("PageControl1Tabs"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setExpanding(false);
    setUsesScrollButtons(false);
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    // As the page control: a click on a tab leaves the focus where it is.
    setFocusPolicy(Qt::NoFocus);
}

void PageTabBar::setTabExtent(int width, int height) {
    width_ = qMax(0, width);
    height_ = qMax(0, height);
    // Tab sizes are cached by QTabBar; a new icon size makes it lay the tabs out again.
    setIconSize(iconSize());
    updateGeometry();
    update();
}

// The index is ignored, so a long caption does not widen its tab.
QSize PageTabBar::tabSizeHint(int) const { return QSize(width_, height_); }
QSize PageTabBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

void PageTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor face = toQColor(clBtnFace);
    painter.fillRect(rect(), toQColor(clSilver));
    for (int i = 0; i < count(); ++i) {
        QRect r = tabRect(i);
        const bool selected = i == currentIndex();
        // An unselected tab ends 2 pixels higher, leaving a strip of silver below it: a tab 20
        // high is painted 18 high.
        if (!selected) r.adjust(0, 0, 0, -2);
        painter.fillRect(r, selected ? face : face.darker(112));
        // A bottom tab: light on the left, dark on the right and underneath; the selected tab is
        // open towards its page.
        painter.setPen(toQColor(clBtnHighlight));
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(toQColor(clBtnShadow));
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        if (!selected) {
            painter.setPen(toQColor(clBtnHighlight));
            painter.drawLine(r.topLeft(), r.topRight());
        }
        painter.setFont(font());
        // While no tab is hot, hot_ is -1, which matches no index.
        painter.setPen(i == hot_ ? hotTrackColor : toQColor(clBtnText));
        drawFittedText(painter, r.adjusted(3, 0, -3, 0), tabText(i),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine);
    }
}

void PageTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        // A press on the current tab or beside the tabs, where tabAt gives -1, asks for no change
        // and goes on to QTabBar.
        if (index >= 0 && index != currentIndex()) {
            owner_.selectPage(index);
            event->accept();
            return;
        }
    }
    QTabBar::mousePressEvent(event);
}

void PageTabBar::mouseMoveEvent(QMouseEvent* event) {
    const int hot = tabAt(event->position().toPoint());
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
    QTabBar::mouseMoveEvent(event);
}

void PageTabBar::leaveEvent(QEvent* event) {
    // Without this the last tab would stay highlighted after the mouse has left the row.
    hot_ = -1;
    update();
    QTabBar::leaveEvent(event);
}

void PageTabBar::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) step = -1;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) step = 1;
    if (step == 0) {
        QTabBar::keyPressEvent(event);
        return;
    }
    const int target = currentIndex() + step;
    // The row does not wrap round: with three pages, Right on index 2 gives 3 and nothing changes,
    // yet the key is still accepted.
    if (target >= 0 && target < count()) owner_.selectPage(target);
    event->accept();
}

// QTabBar's own handler can switch tabs on a wheel turn without asking selectPage, so the event is
// left to the parent.
void PageTabBar::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace woning::ui
