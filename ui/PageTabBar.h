#pragma once

#include <QTabBar>

namespace woning::ui {

class PageControl;

// The tab row of the page control: every tab the same fixed size, drawn flat in the window's
// colours; the tab under the mouse shows its caption in the hot-tracking colour. A click or key
// that would change the page asks the page control first, which may refuse.
class PageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit PageTabBar(PageControl& owner);

    void setTabExtent(int width, int height);
    int fixedTabWidth() const { return width_; }
    int fixedTabHeight() const { return height_; }
    int hotTab() const { return hot_; }

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    PageControl& owner_;
    int width_ = 120;
    int height_ = 20;
    int hot_ = -1;
};

}  // namespace woning::ui
