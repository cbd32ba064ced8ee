#include "ui/PageControl.h"

#include "ui/Colours.h"
#include "ui/Guard.h"
#include "ui/PageTabBar.h"
#include "ui/Panel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOptionTabWidgetFrame>

namespace woning::ui {

namespace {

// Places the tab row along the bottom edge and the pages inside a raised border above it, the
// same way whatever the application's style.
class PageControlStyle : public QProxyStyle {
public:
    explicit PageControlStyle(const PageControl& owner)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), owner_(owner) {}

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override {
        if (widget != &owner_) return QProxyStyle::subElementRect(element, option, widget);
        const QRect all = option->rect;
        const int tabs = owner_.tabHeight();
        switch (element) {
        case SE_TabWidgetTabBar: return QRect(all.left(), all.bottom() + 1 - tabs - 2, all.width(), tabs + 2);
        case SE_TabWidgetTabPane: return QRect(all.left(), all.top(), all.width(), qMax(0, all.height() - tabs));
        case SE_TabWidgetTabContents: return owner_.pageRect(all.size());
        case SE_TabWidgetLeftCorner:
        case SE_TabWidgetRightCorner: return {};
        default: return QProxyStyle::subElementRect(element, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameTabWidget && widget == &owner_) {
            QRect r = option->rect;
            painter->fillRect(r, toQColor(clBtnFace));
            drawBevel(*painter, r, form::Bevel::Raised, 1, toQColor(clBtnFace));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    const PageControl& owner_;
};

}  // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
    tabs_ = new PageTabBar(*this);
    setTabBar(tabs_);
    style_ = std::make_unique<PageControlStyle>(*this);
    setStyle(style_.get());
    setTabPosition(QTabWidget::South);
    setDocumentMode(false);
    // Leaving document mode makes the tab row stretch its tabs over the whole width; the tabs
    // keep the width the window gives them.
    tabs_->setExpanding(false);
    setUsesScrollButtons(false);
    // Not a tab stop, and a click on a tab or a page takes no focus either: the control being
    // left must still have it while the page being left saves its typed text. Only the program
    // gives the page control the focus (entering the overview).
    setFocusPolicy(Qt::NoFocus);
}

PageControl::~PageControl() {
    // The pages and the tab row go first: they must not outlive the style they were laid out by.
    while (count() > 0) delete widget(0);
    setStyle(nullptr);
}

void PageControl::setTabHeight(int height) {
    tabs_->setTabExtent(tabs_->fixedTabWidth(), height);
    layoutChildren();
}

int PageControl::tabHeight() const { return tabs_->fixedTabHeight(); }

void PageControl::setTabWidth(int width) {
    tabs_->setTabExtent(width, tabs_->fixedTabHeight());
    layoutChildren();
}

int PageControl::tabWidth() const { return tabs_->fixedTabWidth(); }

QRect PageControl::pageRect(QSize size) const {
    const int b = pageBorder;
    return QRect(b, b, qMax(0, size.width() - 2 * b), qMax(0, size.height() - tabHeight() - 2 * b));
}

void PageControl::layoutChildren() {
    // QTabWidget lays itself out only while visible; the pages need their bounds before the
    // window is shown, since the form's creation already sizes and scales it.
    const QRect pages = pageRect(size());
    if (auto* stack = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        stack->setGeometry(pages);
        for (int i = 0; i < count(); ++i) widget(i)->setGeometry(QRect(QPoint(0, 0), pages.size()));
    }
    const int tabs = tabHeight();
    tabs_->setGeometry(0, height() - tabs - 2, width(), tabs + 2);
}

bool PageControl::selectPage(int index) {
    if (index < 0 || index >= count() || index == currentIndex()) return false;
    bool allow = true;
    if (onChanging && !guarded(this, [&] { onChanging(this, allow); })) return false;
    if (!allow) return false;
    setActivePage(index);
    if (onChange) guarded(this, [&] { onChange(this); });
    return true;
}

void PageControl::setActivePage(int index) {
    if (index < 0 || index >= count()) return;
    setCurrentIndex(index);
}

void PageControl::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+PageDown would change pages behind onChanging's back.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageDown ||
                 event->key() == Qt::Key_PageUp)) {
        const bool back = event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp ||
                          (event->modifiers() & Qt::ShiftModifier);
        selectPage((currentIndex() + (back ? count() - 1 : 1)) % count());
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

void PageControl::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    layoutChildren();
}

void PageControl::showEvent(QShowEvent* event) {
    QTabWidget::showEvent(event);
    layoutChildren();
}

}  // namespace woning::ui
