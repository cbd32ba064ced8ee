// TFrm_Hoofd as the opening, saving and closing flows see it (entry::HoofdView) and as the data
// module tells it of new rows, states and totals runs (data::WindowNotifications).
#include "engine/Dataset.h"
#include "ui/DataEdit.h"
#include "ui/DataLookupCombo.h"
#include "ui/ErrorRecovery.h"
#include "ui/ErrorText.h"
#include "ui/FormScaler.h"
#include "ui/Hoofd.h"
#include "ui/Label.h"
#include "ui/MenuPainter.h"
#include "ui/PageControl.h"
#include "ui/Pictures.h"
#include "ui/StatusBar.h"
#include "ui/ToolBar.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <typeinfo>

namespace woning::ui {

namespace {

QColor fromRgb(std::uint32_t rgb) { return QColor::fromRgb(rgb & 0xFFFFFF); }

}  // namespace

void TFrm_Hoofd::turnOffAutoScroll() {
    // Qt shows no scroll bars on a dialog by itself; the kit's ratio keeping is what remains.
    scaler_->setKeepRatio(false);
}

void TFrm_Hoofd::installApplicationErrorHandler() { errorHandlerInstalled_ = true; }

void TFrm_Hoofd::loadApplicationIcon(const std::string& resourceName) {
    // Only this window's icon: the application object may be the host's.
    const QPixmap icon = resourcePicture(QString::fromStdString(resourceName));
    if (!icon.isNull()) setWindowIcon(QIcon(icon));
}

void TFrm_Hoofd::setLeft(int left) { move(left, frameGeometry().top()); }

void TFrm_Hoofd::setTop(int top) { move(frameGeometry().left(), top); }

void TFrm_Hoofd::setWidth(int width) {
    const int menuHeight = menuBar_->sizeHint().height();
    const QMargins margins = frame();
    applyClientSize(qMax(0, width - margins.left() - margins.right()), height() - menuHeight);
    outerWidth_ = width;
}

void TFrm_Hoofd::setHeight(int height) {
    const int menuHeight = menuBar_->sizeHint().height();
    const QMargins margins = frame();
    applyClientSize(width(), qMax(0, height - margins.top() - margins.bottom() - menuHeight));
    outerHeight_ = height;
}

int TFrm_Hoofd::screenWidth() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TFrm_Hoofd::screenHeight() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

void TFrm_Hoofd::setTabHeight(std::int16_t height) {
    PageControl1->setTabHeight(qMax<int>(0, height));
    // The pages changed size: whatever is docked on them follows.
    scaler_->relayout();
}

void TFrm_Hoofd::setToolBarColor(std::uint32_t rgb) { toolBar_->setColor(fromRgb(rgb)); }

void TFrm_Hoofd::setMenuColors(const entry::MenuColors& colors) {
    MenuPainter::Colors c = menuPainter_->colors();
    c.iconBackColor = fromRgb(colors.iconBackColor);
    c.selectColor = fromRgb(colors.selectColor);
    c.checkedColor = fromRgb(colors.checkedColor);
    c.color = fromRgb(colors.color);
    menuPainter_->setColors(c);
    menuBar_->update();
    for (QMenu* menu : menuBar_->findChildren<QMenu*>()) menu->update();
}

void TFrm_Hoofd::setCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

std::string TFrm_Hoofd::labelCaption(const std::string& labelName) const {
    const Label* label = control<Label>(QString::fromStdString(labelName));
    return label ? label->caption().toStdString() : std::string();
}

void TFrm_Hoofd::setLabelCaption(const std::string& labelName, const std::string& caption) {
    if (Label* label = control<Label>(QString::fromStdString(labelName)))
        label->setCaption(QString::fromStdString(caption));
}

void TFrm_Hoofd::setGridRowHeights(int pixels) {
    // A height in design pixels: at any other size the rows scale with the window, so that the
    // text the kit enlarged still fits them.
    designRowHeight_ = pixels;
    scaleGridRowHeights();
}

void TFrm_Hoofd::setActivePage(int index) { PageControl1->setActivePage(index); }

entry::FocusedControl TFrm_Hoofd::focusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this) return {};
    // Only these exact kinds count; a grid's cell editor or a sum-line edit is another control.
    if (typeid(*focus) == typeid(DataGrid))
        return {entry::ControlKind::DataGrid, static_cast<DataGrid*>(focus)->dataSource()};
    if (typeid(*focus) == typeid(DataEdit))
        return {entry::ControlKind::DataEdit, static_cast<DataEdit*>(focus)->dataSource()};
    if (typeid(*focus) == typeid(DataLookupCombo))
        return {entry::ControlKind::DataLookup, static_cast<DataLookupCombo*>(focus)->dataSource()};
    return {};
}

engine::DataSource* TFrm_Hoofd::gridDataSource(entry::HoofdGrid which) const { return grid(which)->dataSource(); }

std::vector<std::string> TFrm_Hoofd::gridColumnFields(entry::HoofdGrid which) const {
    return grid(which)->columnFields();
}

bool TFrm_Hoofd::repaintGrid(entry::HoofdGrid which) {
    DataGrid* g = grid(which);
    const bool taken = guarded(this, [g] { g->updateData(); });
    g->viewport()->repaint();
    return taken;
}

void TFrm_Hoofd::closeWindow() { close(); }

void TFrm_Hoofd::closeWhenShown() {
    QTimer::singleShot(0, this, [this] { close(); });
}

void TFrm_Hoofd::whenShown(std::function<void()> step) {
    if (!step) return;
    whenShown_.push_back(std::move(step));
    if (isVisible() && windowHandle() && windowHandle()->isExposed()) runWhenShownSteps();
}

void TFrm_Hoofd::applicationError(std::exception_ptr error) {
    if (!error) return;
    if (errorKind(error) == ErrorKind::SilentStop) return;
    if (inputErrorRecovery(error, *this) == Recovery::Handled) return;
    if (!shownErrors_.first(error)) return;
    dialogs_->error(standardErrorText(error));
}

void TFrm_Hoofd::newRow(engine::Dataset& dataset) {
    try {
        if (DBGrid_Inkomsten->dataset() == &dataset) DBGrid_Inkomsten->setSelectedIndex(0);
        if (DBGrid_AftrekPosten->dataset() == &dataset) DBGrid_AftrekPosten->setSelectedIndex(0);
    } catch (...) {
        // A notification must not throw; the cursor then stays in its column.
        reportLater(this, std::current_exception());
    }
}

void TFrm_Hoofd::totalsStarted(calc::TotalsRun run, int steps) {
    QProgressBar* bar = progressBar(run);
    bar->setRange(0, qMax(1, steps));
    bar->setValue(0);
}

void TFrm_Hoofd::totalsStep(calc::TotalsRun run) {
    QProgressBar* bar = progressBar(run);
    bar->setValue(qMin(bar->maximum(), bar->value() + 1));
}

void TFrm_Hoofd::totalsFinished(calc::TotalsRun run) { progressBar(run)->setValue(0); }

void TFrm_Hoofd::remind(const std::string& text) {
    try {
        QMetaObject::invokeMethod(
            this, [this, text] { guarded(this, [&] { dialogs_->information(text); }); }, Qt::QueuedConnection);
    } catch (...) {
        // No memory left to queue the reminder with; it is only a reminder.
    }
}

}  // namespace woning::ui
