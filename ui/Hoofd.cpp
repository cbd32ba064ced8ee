#include "ui/Hoofd.h"

#include "data/DataModule.h"
#include "engine/ServerOutage.h"
#include "entry/ModuleCallState.h"
#include "ui/DataEdit.h"
#include "ui/DataLookupCombo.h"
#include "ui/FormEvents.h"
#include "ui/FormScaler.h"
#include "ui/HoofdForm.h"
#include "ui/HoofdViewBinding.h"
#include "ui/Memo.h"
#include "ui/MenuPainter.h"
#include "ui/ModuleHelpWindow.h"
#include "ui/PageControl.h"
#include "ui/StatusBar.h"
#include "ui/ToolBar.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace woning::ui {

namespace {
constexpr int modalResultCancel = 2;
// A title bar with the close box only, through the hints every window manager reads. No window
// type of its own: a manager that frames toolbars and utility windows without a title or a task
// bar entry would leave the user, the host being hidden, with no way back to the window.
constexpr Qt::WindowFlags frameFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                       Qt::MSWindowsFixedSizeDialogHint;
}  // namespace

TFrm_Hoofd::TFrm_Hoofd(entry::WindowSettings* settings, QWidget* parent)
    : QDialog(parent, frameFlags), menuPainter_(std::make_unique<MenuPainter>()) {
    if (settings) settings_ = settings;
    setUpWindow();
    const form::Window& design = hoofdForm().window;
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    scaler_ = new FormScaler(*this, *client_, QSize(design.clientWidth, design.clientHeight));
    pinTimer_.setSingleShot(true);
    pinTimer_.setInterval(pinDelayMs);
    connect(&pinTimer_, &QTimer::timeout, this, [this] { backToPinnedCorner(); });
    // The kit scales every font by the client area's height; below its smallest area fonts keep
    // their size, and so do the boxes'.
    ownDialogs_.setTextScale([this] {
        const QSize now = scaler_->scaledClient();
        const QSize designed = scaler_->designClient();
        if (now.height() < 100 || designed.height() <= 0) return 1.0;
        return static_cast<double>(now.height()) / designed.height();
    });
    formEvents_ = new FormEvents(*this);
    built_ = buildForm(hoofdForm(), *client_, *scaler_);
    toolBar_ = control<ToolBar>(QStringLiteral("ToolBar"));
    PageControl1 = control<PageControl>(QStringLiteral("PageControl1"));
    DBGrid_Inkomsten = control<DataGrid>(QStringLiteral("DBGrid_Inkomsten"));
    DBGrid_AftrekPosten = control<DataGrid>(QStringLiteral("DBGrid_AftrekPosten"));
    Memo_Inkomsten = control<Memo>(QStringLiteral("Memo_Inkomsten"));
    Memo_Aftrek = control<Memo>(QStringLiteral("Memo_Aftrek"));
    StatusBar_Inkomsten = control<StatusBar>(QStringLiteral("StatusBar_Inkomsten"));
    StatusBar_AftrekPosten = control<StatusBar>(QStringLiteral("StatusBar_AftrekPosten"));
    StatusBar_Aandeel = control<StatusBar>(QStringLiteral("StatusBar_Aandeel"));
    StatusBar_Overzicht = control<StatusBar>(QStringLiteral("StatusBar_Overzicht"));
    ProgressBar_Inkomsten = control<QProgressBar>(QStringLiteral("ProgressBar_Inkomsten"));
    ProgressBar_Aftrekposten = control<QProgressBar>(QStringLiteral("ProgressBar_Aftrekposten"));
    ProgressBar1 = control<QProgressBar>(QStringLiteral("ProgressBar1"));
    buildMenu();
    bindEvents();
    FocusDispatcher::of(*this);
    setClientSize(design.clientWidth, design.clientHeight);
    // The kit gives the client area its design size and raises the creation event (FormCreate).
    scaler_->create();
}

TFrm_Hoofd::~TFrm_Hoofd() {
    binding_.reset();
    // The menus are painted by the menu painter, which goes with the members after this body.
    delete menuBar_;
    menuBar_ = nullptr;
    delete client_;
    client_ = nullptr;
}

void TFrm_Hoofd::setUpWindow() {
    const form::Window& design = hoofdForm().window;
    setObjectName(QString::fromLatin1(design.name));
    setWindowTitle(QString::fromUtf8(design.caption));
    setModal(true);
    setSizeGripEnabled(false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(design.color));
    setPalette(p);
    setFont(makeFont(design.font));
    move(design.position.left, design.position.top);
}

void TFrm_Hoofd::buildMenu() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    menuBar_->setNativeMenuBar(false);
    menuBar_->setStyle(menuPainter_.get());
    menuBar_->setFont(menuPainter_->menuFont());
    designMenuPixels_ = menuPainter_->menuFont().pixelSize();
    QHash<QString, QMenu*> menus;
    for (const form::MenuItem& item : hoofdForm().menu) {
        const QString name = QString::fromLatin1(item.name);
        const QString caption = QString::fromUtf8(item.caption);
        const bool hasItems =
            std::any_of(hoofdForm().menu.begin(), hoofdForm().menu.end(),
                        [&](const form::MenuItem& m) { return m.parent && QString::fromLatin1(m.parent) == name; });
        QAction* action = nullptr;
        if (!item.parent && hasItems) {
            QMenu* menu = menuBar_->addMenu(caption);
            menu->setObjectName(name);
            menu->setStyle(menuPainter_.get());
            menu->setFont(menuPainter_->menuFont());
            menus.insert(name, menu);
            action = menu->menuAction();
        } else if (!item.parent) {
            action = menuBar_->addAction(caption);
        } else {
            action = menus.value(QString::fromLatin1(item.parent))->addAction(caption);
        }
        action->setObjectName(name);
        if (item.shortcut != 0) {
            action->setShortcut(QKeySequence(item.shortcut));
            action->setShortcutContext(Qt::WindowShortcut);
            // Also on the window itself, so the key works wherever the focus is in it.
            addAction(action);
        }
    }
    designMenuHeight_ = menuBar_->sizeHint().height();
}

QAction* TFrm_Hoofd::menuAction(const QString& name) const {
    for (QAction* action : menuBar_->findChildren<QAction*>()) {
        if (action->objectName() == name) return action;
    }
    for (QMenu* menu : menuBar_->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == name) return action;
        }
    }
    return nullptr;
}

void TFrm_Hoofd::scaleMenuFont() {
    if (!menuBar_ || designMenuHeight_ == 0) return;
    // The menu bar lies outside the client area the kit scales, so its font grows here in the
    // same proportion. It is taken from the window's whole inner height, which the placement
    // fixes, rather than from the client area below the menu bar, whose height the menu's font
    // itself changes. Below the kit's smallest client area the font stays as it is, as the
    // kit's fonts do.
    const int designHeight = hoofdForm().window.clientHeight + designMenuHeight_;
    if (height() - menuBar_->sizeHint().height() < 100) return;
    const int pixels = qMax(1, qRound(static_cast<double>(designMenuPixels_) * height() / designHeight));
    if (menuPainter_->menuFont().pixelSize() == pixels) return;
    QFont font = menuPainter_->menuFont();
    font.setPixelSize(pixels);
    menuPainter_->setMenuFont(font);
    menuBar_->setFont(font);
    for (QMenu* menu : menuBar_->findChildren<QMenu*>()) menu->setFont(font);
}

void TFrm_Hoofd::layoutFrame() {
    scaleMenuFont();
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (menuBar_) menuBar_->setGeometry(0, 0, width(), menuHeight);
    if (client_) client_->setGeometry(0, menuHeight, width(), qMax(0, height() - menuHeight));
    if (scaler_) scaler_->clientResized();
}

void TFrm_Hoofd::setClientSize(int width, int height) {
    outerWidth_.reset();
    outerHeight_.reset();
    applyClientSize(width, height);
    // A menu font grown with the window makes the menu bar taller and the client area lower than
    // asked; sized again, the menu keeps its font, as the font follows the whole height.
    for (int pass = 0; pass < 3 && client_ && client_->height() != qMax(0, height); ++pass)
        applyClientSize(width, height);
}

void TFrm_Hoofd::applyClientSize(int width, int height) {
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    // The border is fixed for the user; only the program sizes the window.
    setFixedSize(qMax(0, width), qMax(0, height) + menuHeight);
    layoutFrame();
}

QMargins TFrm_Hoofd::frame() const {
    // Qt learns the frame only when the window manager has put it around the window.
    const QWindow* handle = windowHandle();
    if (handle && handle->isExposed()) return handle->frameMargins();
    return lastKnownFrame();
}

void TFrm_Hoofd::placeAtHostCorner() {
    const data::CallState& call = entry::callState();
    const QPoint corner(call.HostLeft, call.HostTop);
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QMargins margins = frame();
    const int menuHeight = menuBar_->sizeHint().height();
    // What lies around the client area: the frame and the menu bar as it is now.
    const QSize around(margins.left() + margins.right(), margins.top() + margins.bottom() + menuHeight);
    const form::Window& design = hoofdForm().window;
    // At the design size the menu bar has its designed height, whatever it has grown to now.
    const int designMenu = designMenuHeight_ > 0 ? designMenuHeight_ : menuHeight;
    const QSize least(design.clientWidth + margins.left() + margins.right(),
                      design.clientHeight + designMenu + margins.top() + margins.bottom());
    // A length the placement asked for that cannot give a usable window counts as not asked for:
    // the window then takes the default, the whole area.
    const auto wanted = [&](const std::optional<int>& asked, int current, int whole, int leastLength) {
        if (!asked) return current;
        return usableLength(*asked, leastLength) ? *asked : whole;
    };
    const QSize now = size() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize outer(wanted(outerWidth_, now.width(), area.width(), least.width()),
                      wanted(outerHeight_, now.height(), area.height(), least.height()));
    const QRect placed = fitOnScreen(outer, corner, area, least);
    if (outerWidth_ || outerHeight_) {
        const int clientWidth = qMax(0, (outerWidth_ ? placed.width() : now.width()) - around.width());
        const int clientHeight = qMax(0, (outerHeight_ ? placed.height() : now.height()) - around.height());
        if (QSize(clientWidth, clientHeight + menuHeight) != size()) applyClientSize(clientWidth, clientHeight);
    }
    placedFrame_ = margins;
    pinnedCorner_ = placed.topLeft();
    pinAttempts_ = 0;
    // The corner is the frame's. The client area is placed inside the frame counted with, the one
    // way Qt keeps its own idea of the window's place in step before the window is mapped.
    const QPoint clientCorner = placed.topLeft() + QPoint(margins.left(), margins.top());
    if (geometry().topLeft() != clientCorner) setGeometry(QRect(clientCorner, size()));
}

void TFrm_Hoofd::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutFrame();
}

void TFrm_Hoofd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    placeAtHostCorner();
    // The window manager's frame is known once the window is on the screen; until then the
    // placement counted with the frame of an earlier window, or with none.
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
}

bool TFrm_Hoofd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        const QMargins frame = windowHandle()->frameMargins();
        rememberFrame(frame);
        // One correction when the frame differs from the one counted with; a window manager that
        // then puts the window elsewhere (below a panel, say) keeps it there.
        if (frame != placedFrame_) placeAtHostCorner();
        if (!whenShown_.empty()) {
            // The window paints itself first, so that a question then stands over the shown window
            // rather than over an empty frame; asked at once, it comes before any other input.
            watched->event(event);
            runWhenShownSteps();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFrm_Hoofd::event(QEvent* event) {
    if (event->type() == QEvent::WindowUnblocked && !whenShown_.empty())
        QTimer::singleShot(0, this, [this] { runWhenShownSteps(); });
    // The window manager reports every step of a drag by the title bar; the window goes back once
    // the steps have stopped, when the manager has let go of it and takes the request.
    if (event->type() == QEvent::Move && event->spontaneous() && pinnedCorner_ && isVisible() &&
        frameGeometry().topLeft() != *pinnedCorner_)
        pinTimer_.start();
    return QDialog::event(event);
}

void TFrm_Hoofd::backToPinnedCorner() {
    if (!pinnedCorner_ || !isVisible() || frameGeometry().topLeft() == *pinnedCorner_) return;
    // A manager that puts the window elsewhere again (below a panel, say) keeps it there.
    if (++pinAttempts_ > maxPinAttempts) return;
    const QMargins margins = frame();
    setGeometry(QRect(*pinnedCorner_ + QPoint(margins.left(), margins.top()), size()));
}

void TFrm_Hoofd::runWhenShownSteps() {
    if (!isVisible()) {
        whenShown_.clear();
        return;
    }
    if (QApplication::activeModalWidget() != this) return;
    std::vector<std::function<void()>> steps;
    steps.swap(whenShown_);
    for (const auto& step : steps) step();
}

void TFrm_Hoofd::keyPressEvent(QKeyEvent* event) {
    // A dialog's Escape would close the window behind the closing flows' back, and its Enter would
    // look for a default button; the window has neither.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrm_Hoofd::closeEvent(QCloseEvent* event) {
    // The close query and the close event ran in the flows' filter before this; what is left is
    // ending the modal run.
    event->accept();
    QDialog::done(QDialog::Rejected);
}

void TFrm_Hoofd::reject() { close(); }

ModuleHelpWindow& TFrm_Hoofd::moduleHelp() {
    if (!helpWindow_) {
        helpWindow_ = new ModuleHelpWindow(this);
        helpWindow_->setFieldsOfPage([this] { return fieldsOfPage(); });
    }
    return *helpWindow_;
}

std::vector<QRect> TFrm_Hoofd::fieldsOfPage() const {
    std::vector<QRect> fields;
    QWidget* page = PageControl1 ? PageControl1->currentWidget() : nullptr;
    if (!page) return fields;
    const auto global = [](const QWidget& w, const QRect& r) { return QRect(w.mapToGlobal(r.topLeft()), r.size()); };
    for (const DataEdit* edit : page->findChildren<DataEdit*>())
        if (edit->isVisible()) fields.push_back(global(*edit, edit->rect()));
    for (const DataLookupCombo* combo : page->findChildren<DataLookupCombo*>())
        if (combo->isVisible()) fields.push_back(global(*combo, combo->rect()));
    // A grid's fields are its columns, from the title down.
    for (const DataGrid* grid : page->findChildren<DataGrid*>()) {
        if (!grid->isVisible()) continue;
        const QWidget* viewport = grid->viewport();
        const int top = grid->mapToGlobal(QPoint(0, 0)).y();
        const int bottom = viewport->mapToGlobal(QPoint(0, viewport->height())).y();
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const int width = grid->columnWidth(column);
            if (width <= 0) continue;
            const int left = viewport->mapToGlobal(QPoint(grid->columnViewportPosition(column), 0)).x();
            fields.push_back(QRect(left, top, width, bottom - top));
        }
    }
    return fields;
}

void TFrm_Hoofd::setDialogs(data::Dialogs* dialogs) {
    outageDialogs_.wrap(dialogs ? dialogs : &ownDialogs_);
    if (dataModule_) dataModule_->setWindow(*dialogs_, *this);
}

void TFrm_Hoofd::attachDataModule(data::TDataModule1& dataModule) {
    binding_.reset();
    dataModule_ = &dataModule;
    bindData(dataModule);
    binding_ = std::make_unique<HoofdViewBinding>(*this, *this, dataModule, entry::callState());
}

int TFrm_Hoofd::showModal() {
    exec();
    whenShown_.clear();
    // An outage the window showed ends with its call: the host's own steps try the server again.
    engine::ServerOutage::instance().forget();
    // The help belongs to this run: it goes with the window, and the next call opens it afresh.
    delete helpWindow_;
    // The window is kept, hidden, but never shown again. Its platform window and backing store go
    // now: a window that had them would be told, with each of its controls, that it is blocked and
    // unblocked by every later call's modal run, and would keep the memory of its pixels.
    destroy();
    // The host only ever hears "cancel": the window saves its own work before it closes.
    return modalResultCancel;
}

void TFrm_Hoofd::handleError(std::exception_ptr error) noexcept {
    try {
        applicationError(error);
    } catch (...) {
        // The error handler itself failed; nothing is left to report it with.
    }
}

bool TFrm_Hoofd::firstQuietError(std::exception_ptr error) noexcept {
    try {
        return shownErrors_.firstInCall(error);
    } catch (...) {
        return true;
    }
}

DataGrid* TFrm_Hoofd::grid(entry::HoofdGrid which) const {
    return which == entry::HoofdGrid::Inkomsten ? DBGrid_Inkomsten : DBGrid_AftrekPosten;
}

StatusBar* TFrm_Hoofd::statusBar(data::StatusBarId id) const {
    switch (id) {
    case data::StatusBarId::Inkomsten: return StatusBar_Inkomsten;
    case data::StatusBarId::AftrekPosten: return StatusBar_AftrekPosten;
    case data::StatusBarId::Aandeel: return StatusBar_Aandeel;
    case data::StatusBarId::Overzicht: return StatusBar_Overzicht;
    }
    return nullptr;
}

QProgressBar* TFrm_Hoofd::progressBar(calc::TotalsRun run) const {
    return run == calc::TotalsRun::Dwelling ? ProgressBar_Inkomsten : ProgressBar_Aftrekposten;
}

}  // namespace woning::ui
