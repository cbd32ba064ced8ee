#include "Monkey.h"

#include "entry/ModuleLifetime.h"
#include "ui/DataGrid.h"
#include "ui/Hoofd.h"
#include "ui/PageControl.h"
#include "ui/ToolBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTest>
#include <QWindow>

namespace woning::testing {

namespace {

struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// The text a keyboard sends with a key: the character of a printable key and of the control
// keys that have one; none for the others.
QString keyText(const Key& key) {
    switch (key.key) {
    case Qt::Key_Return: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Escape: return QString(QChar(0x1b));
    case Qt::Key_Delete: return (key.modifiers & Qt::ControlModifier) ? QString() : QString(QChar(0x7f));
    case Qt::Key_Space: return QStringLiteral(" ");
    default: break;
    }
    const std::string name = key.name;
    return name.size() == 1 ? QString::fromLatin1(name.c_str()) : QString();
}

void sendKey(ui::TFrm_Hoofd& window, const Key& key) {
    // Through the window system, as a keyboard's key reaches the application: the shortcuts of
    // the menu and the application's key preview see it before the focused control.
    if (QWindow* handle = window.windowHandle())
        QTest::sendKeyEvent(QTest::Click, handle, static_cast<Qt::Key>(key.key), keyText(key), key.modifiers);
}

// What a user's keyboard sends; digits and the characters of amounts and dates come more often,
// since they are what the fields take.
const Key keys[] = {
    {Qt::Key_0, {}, "0"},
    {Qt::Key_1, {}, "1"},
    {Qt::Key_2, {}, "2"},
    {Qt::Key_3, {}, "3"},
    {Qt::Key_5, {}, "5"},
    {Qt::Key_7, {}, "7"},
    {Qt::Key_9, {}, "9"},
    {Qt::Key_4, {}, "4"},
    {Qt::Key_6, {}, "6"},
    {Qt::Key_8, {}, "8"},
    {Qt::Key_1, {}, "1"},
    {Qt::Key_0, {}, "0"},
    {Qt::Key_A, {}, "a"},
    {Qt::Key_E, {}, "e"},
    {Qt::Key_Z, Qt::ShiftModifier, "Z"},
    {Qt::Key_K, {}, "k"},
    {Qt::Key_Minus, {}, "-"},
    {Qt::Key_Minus, {}, "-"},
    {Qt::Key_Comma, {}, ","},
    {Qt::Key_Period, {}, "."},
    {Qt::Key_Space, {}, "space"},
    {Qt::Key_Backspace, {}, "Backspace"},
    {Qt::Key_Return, {}, "Enter"},
    {Qt::Key_Return, {}, "Enter"},
    {Qt::Key_Tab, {}, "Tab"},
    {Qt::Key_Tab, {}, "Tab"},
    {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
    {Qt::Key_Left, {}, "Left"},
    {Qt::Key_Right, {}, "Right"},
    {Qt::Key_Up, {}, "Up"},
    {Qt::Key_Down, {}, "Down"},
    {Qt::Key_Down, {}, "Down"},
    {Qt::Key_PageUp, {}, "PageUp"},
    {Qt::Key_PageDown, {}, "PageDown"},
    {Qt::Key_Insert, {}, "Insert"},
    {Qt::Key_F1, {}, "F1"},
    {Qt::Key_Escape, {}, "Escape"},
    {Qt::Key_Delete, {}, "Delete"},
    {Qt::Key_Delete, Qt::ControlModifier, "Ctrl+Delete"},
    {Qt::Key_F12, {}, "F12"},
};

QWidget* currentPage(ui::TFrm_Hoofd& window) {
    return window.PageControl1 ? window.PageControl1->currentWidget() : nullptr;
}

template <class T>
std::vector<T*> visibleChildren(QWidget* parent) {
    std::vector<T*> found;
    if (!parent) return found;
    for (T* child : parent->findChildren<T*>())
        if (child->isVisible() && child->isEnabled()) found.push_back(child);
    return found;
}

}  // namespace

bool RandomDialogs::confirm(const std::string& text) {
    shown.push_back(text);
    ++questions;
    if (alwaysOk) return true;
    return std::uniform_int_distribution<int>(0, 1)(random_) == 1;
}

Monkey::Monkey(std::uint32_t seed, int budget, int checkEvery)
    : random_(seed), budget_(budget), checkEvery_(checkEvery) {
    // A desktop calculator on the search path, so that its button has a program to start.
    platform_.onSearchPath = {"xcalc"};
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { turn(); });
    timer_.start();
}

Monkey::~Monkey() {
    if (auto* window = dynamic_cast<ui::TFrm_Hoofd*>(entry::keptWindow())) {
        window->setDialogs(nullptr);
        window->setPlatform(nullptr);
    }
}

void Monkey::startCall() {
    windowSeen_ = false;
    closeAttempts_ = 0;
    dialogs_.alwaysOk = budgetSpent();
}

int Monkey::pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

void Monkey::note(std::string action) {
    recent_.push_back(std::to_string(actions_) + ":" + std::move(action));
    if (recent_.size() > 12) recent_.erase(recent_.begin());
}

std::string Monkey::recentActions() const {
    std::string text;
    for (const auto& a : recent_) text += (text.empty() ? "" : " ") + a;
    return text;
}

void Monkey::turn() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // The window's own message boxes are replaced by the random dialogs once it is seen; one that
    // comes up before (the Qt boxes of the window's creation) gets OK.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        dialogs_.shown.push_back(box->text().toStdString());
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->accept();
        return;
    }
    // A key sent through the window system processes events before it returns, which runs this
    // timer again; the user does one thing at a time.
    if (busy_) return;
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(busy_);
    auto* window = dynamic_cast<ui::TFrm_Hoofd*>(entry::keptWindow());
    if (!window || modal != window || !window->isVisible()) return;
    if (!windowSeen_) {
        windowSeen_ = true;
        window->setDialogs(&dialogs_);
        window->setPlatform(&platform_);
        if (onWindow) onWindow(*window);
        return;
    }
    if (budgetSpent()) {
        finish(*window);
        return;
    }
    act(*window);
    ++actions_;
    if (!window->isVisible()) return;
    if (afterAction) afterAction(*window);
    if (actions_ % checkEvery_ == 0 && onCheckpoint) onCheckpoint(*window);
}

void Monkey::act(ui::TFrm_Hoofd& window) {
    const int roll = pick(100);
    if (roll < 62)
        pressKey(window);
    else if (roll < 70)
        clickTab(window);
    else if (roll < 84)
        clickGridCell(window);
    else if (roll < 95)
        clickEdit(window);
    else
        clickToolButton(window);
}

void Monkey::pressKey(ui::TFrm_Hoofd& window) {
    const Key& key = keys[pick(static_cast<int>(std::size(keys)))];
    note(key.name);
    sendKey(window, key);
}

void Monkey::clickTab(ui::TFrm_Hoofd& window) {
    if (!window.PageControl1) return;
    QTabBar* bar = window.PageControl1->tabBar();
    const int tab = pick(bar->count());
    note("tab " + std::to_string(tab));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

void Monkey::clickGridCell(ui::TFrm_Hoofd& window) {
    const auto grids = visibleChildren<ui::DataGrid>(currentPage(window));
    if (grids.empty()) return pressKey(window);
    ui::DataGrid* grid = grids[static_cast<std::size_t>(pick(static_cast<int>(grids.size())))];
    QAbstractItemModel* model = grid->model();
    if (!model || model->rowCount() == 0 || model->columnCount() == 0) {
        note("grid click");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        return;
    }
    const int row = pick(model->rowCount());
    const int column = pick(model->columnCount());
    const QRect cell = grid->visualRect(model->index(row, column));
    note("cell " + std::to_string(row) + "," + std::to_string(column));
    if (cell.isValid()) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void Monkey::clickEdit(ui::TFrm_Hoofd& window) {
    std::vector<QWidget*> edits;
    for (QLineEdit* edit : visibleChildren<QLineEdit>(currentPage(window)))
        if (!qobject_cast<ui::DataGrid*>(edit->parentWidget()) && edit->parentWidget() &&
            !qobject_cast<QComboBox*>(edit->parentWidget()))
            edits.push_back(edit);
    for (QComboBox* combo : visibleChildren<QComboBox>(currentPage(window))) edits.push_back(combo);
    if (edits.empty()) return pressKey(window);
    QWidget* edit = edits[static_cast<std::size_t>(pick(static_cast<int>(edits.size())))];
    note("edit " + edit->objectName().toStdString());
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
}

void Monkey::clickToolButton(ui::TFrm_Hoofd& window) {
    const auto buttons = visibleChildren<QAbstractButton>(window.toolBar());
    if (buttons.empty()) return pressKey(window);
    QAbstractButton* button = buttons[static_cast<std::size_t>(pick(static_cast<int>(buttons.size())))];
    note("tool " + button->objectName().toStdString());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void Monkey::finish(ui::TFrm_Hoofd& window) {
    dialogs_.alwaysOk = true;
    // An open list (the country list's popup) takes every key, F12 included; the user closes it first.
    QWidget* focus = QApplication::focusWidget();
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup && focus && focus->window() != &window) popup = focus->window();
    if (popup) {
        note("close popup");
        popup->hide();
        window.activateWindow();
        return;
    }
    if (closeAttempts_ == 0 && onCheckpoint) onCheckpoint(window);
    ++closeAttempts_;
    if (closeAttempts_ > 8) {
        // A window that will not close however often it is asked has no way out for its user.
        stuck_ = true;
        window.hide();
        return;
    }
    if (closeAttempts_ > 2) {
        // A value the rules refuse keeps the window open; the user goes to each control that may
        // hold one and undoes it with Escape.
        note("undo all");
        const Key escape{Qt::Key_Escape, {}, "Escape"};
        std::vector<QWidget*> controls;
        for (ui::DataGrid* grid : window.findChildren<ui::DataGrid*>()) controls.push_back(grid);
        for (QLineEdit* edit : window.findChildren<QLineEdit*>())
            if (!qobject_cast<ui::DataGrid*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()))
                controls.push_back(edit);
        for (QWidget* control : controls) {
            if (!window.isVisible()) return;
            for (int page = 0; window.PageControl1 && page < window.PageControl1->count(); ++page)
                if (window.PageControl1->widget(page)->isAncestorOf(control))
                    window.PageControl1->setCurrentIndex(page);
            if (!control->isVisible() || !control->isEnabled()) continue;
            control->setFocus(Qt::OtherFocusReason);
            sendKey(window, escape);
            if (window.isVisible()) sendKey(window, escape);
            // The number edits' key filter keeps Escape from them; their user clears the text.
            auto* edit = qobject_cast<QLineEdit*>(control);
            if (edit && window.isVisible() && !edit->text().isEmpty()) {
                edit->selectAll();
                sendKey(window, Key{Qt::Key_Backspace, {}, "Backspace"});
            }
        }
        if (!window.isVisible()) return;
    }
    // F12 and the close box by turns once the first tries failed, so that neither way out is
    // left untried.
    const bool useF12 = closeAttempts_ <= 2 ? pick(2) == 0 : closeAttempts_ % 2 == 0;
    if (useF12) {
        note("close F12");
        sendKey(window, Key{Qt::Key_F12, {}, "F12"});
    } else {
        note("close box");
        window.close();
    }
}

}  // namespace woning::testing
