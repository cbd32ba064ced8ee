#pragma once

#include "ui/ControlEvents.h"
#include "ui/SelfLayout.h"

#include <QTabWidget>

#include <functional>
#include <memory>

namespace woning::ui {

class PageTabBar;

// The page control: pages with their tabs at the bottom edge, fixed tab width and height, the
// tab under the mouse highlighted. A change of page that the user asks for (a click on a tab, the
// keyboard, or selectPage) first raises onChanging, which may refuse it by clearing its flag or by
// a silent stop; after the change onChange follows. setActivePage changes the page without either
// event. Pages are inset by a 4-pixel border on the three sides away from the tabs.
class PageControl : public QTabWidget, public SelfLayout {
    Q_OBJECT
public:
    using ChangingEvent = std::function<void(QWidget* sender, bool& allowChange)>;

    explicit PageControl(QWidget* parent = nullptr);
    ~PageControl() override;

    void setTabHeight(int height);
    int tabHeight() const;
    void setTabWidth(int width);
    int tabWidth() const;

    // The rectangle of every page inside a page control of the given size.
    QRect pageRect(QSize size) const;
    void layoutChildren() override;

    // A change asked for by the user's action; false when onChanging refused it.
    bool selectPage(int index);
    // A change made by the program, raising no event.
    void setActivePage(int index);

    ChangingEvent onChanging;
    NotifyEvent onChange;

    static constexpr int pageBorder = 4;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class PageTabBar;
    std::unique_ptr<class QStyle> style_;
    PageTabBar* tabs_;
};

}  // namespace woning::ui
