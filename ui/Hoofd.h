#pragma once

#include "data/WindowNotifications.h"
#include "entry/HoofdView.h"
#include "entry/ModuleWindow.h"
#include "entry/WindowSettings.h"
#include "ui/DataGrid.h"
#include "ui/FormBuilder.h"
#include "ui/Guard.h"
#include "ui/ModuleHelpWindow.h"
#include "ui/OutageDialogs.h"
#include "ui/QtDialogs.h"
#include "ui/QtHostPlatform.h"
#include "ui/ScreenMetrics.h"

#include <QDialog>
#include <QMargins>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenuBar;
class QMenu;
class QAction;
class QProgressBar;
class QPainter;

namespace woning::ui {

class CategoryWatch;

class FormEvents;
class FormScaler;
class HoofdViewBinding;
class MenuPainter;
class Memo;
class PageControl;
class StatusBar;
class ToolBar;

// The module's main window (Frm_Hoofd): a fixed-size dialog with the main menu, the tool bar and
// five pages of data-aware controls, laid out from the form's tables (HoofdForm.cpp) for a client
// area of 634 x 425 and scaled with its size. It is run modally and its modal result is 2 however
// it is closed. Every event of its controls and of the scaling kit goes to the handler of the
// name the form gives it; every entry from Qt runs through one guard, so an error that no handler
// catches reaches the application error handler and never Qt's event loop.
class TFrm_Hoofd : public QDialog,
                   public entry::ModuleWindow,
                   public entry::HoofdView,
                   public data::WindowNotifications,
                   public ErrorSink {
    Q_OBJECT
public:
    // settings: where the creation handler reads the stored placement; null for the user's own.
    explicit TFrm_Hoofd(entry::WindowSettings* settings = nullptr, QWidget* parent = nullptr);
    ~TFrm_Hoofd() override;

    // The control of the given name, or null (also when it is of another type).
    template <class T = QWidget>
    T* control(const QString& name) const {
        return built_.find<T>(name);
    }
    QWidget* control(const QString& name) const { return built_.find(name); }
    const BuiltForm& form() const { return built_; }
    FormScaler& scaler() const { return *scaler_; }
    FormEvents& formEvents() const { return *formEvents_; }
    // Another screen to lay the window out for (tests and pictures fix one); null restores the
    // platform's. The controls are placed and the layout pass runs again at once.
    void setScreenMetrics(const ScreenMetrics* metrics);
    QMenuBar* menuBar() const { return menuBar_; }
    QAction* menuAction(const QString& name) const;
    MenuPainter& menuPainter() const { return *menuPainter_; }
    // The flows of the current call; null before a data module is attached.
    HoofdViewBinding* binding() const { return binding_.get(); }
    // Where the design's client area lies: everything below the menu bar.
    QWidget* clientArea() const { return client_; }
    // The module's own help window of this run, made when first asked for; helpWindow() is null
    // until then.
    ModuleHelpWindow& moduleHelp();
    ModuleHelpWindow* helpWindow() const { return helpWindow_; }
    // Sizes the window to hold a client area of this size (the menu bar comes on top).
    void setClientSize(int width, int height);

    // entry::ModuleWindow
    data::Dialogs& dialogs() override { return *dialogs_; }
    entry::ShownErrors& shownErrors() override { return shownErrors_; }
    data::WindowNotifications& notifications() override { return *this; }
    void attachDataModule(data::TDataModule1& dataModule) override;
    // Runs the window modally; afterwards it holds no platform window any more (a kept window is
    // never shown again), which a later show would create anew.
    int showModal() override;
    // Another implementation of the dialogs (tests answer them by script); null restores the
    // window's own message boxes. The window does not own it.
    void setDialogs(data::Dialogs* dialogs);
    // Another implementation of the platform services (tests script them); null restores the
    // window's own. The window does not own it.
    void setPlatform(entry::Platform* platform) { platform_ = platform ? platform : &ownPlatform_; }

    // data::WindowNotifications
    void newRow(engine::Dataset& dataset) override;
    void stateChanged(engine::Dataset& dataset, data::StatusBarId statusBar) override;
    void totalsStarted(calc::TotalsRun run, int steps) override;
    void totalsStep(calc::TotalsRun run) override;
    void totalsFinished(calc::TotalsRun run) override;
    void remind(const std::string& text) override;

    // entry::HoofdView
    void turnOffAutoScroll() override;
    void installApplicationErrorHandler() override;
    void loadApplicationIcon(const std::string& resourceName) override;
    void setLeft(int left) override;
    void setTop(int top) override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    int screenWidth() const override;
    int screenHeight() const override;
    void setTabHeight(std::int16_t height) override;
    void setToolBarColor(std::uint32_t rgb) override;
    void setMenuColors(const entry::MenuColors& colors) override;
    void setCaption(const std::string& caption) override;
    std::string labelCaption(const std::string& labelName) const override;
    void setLabelCaption(const std::string& labelName, const std::string& caption) override;
    void setGridRowHeights(int pixels) override;
    void setActivePage(int index) override;
    entry::FocusedControl focusedControl() const override;
    engine::DataSource* gridDataSource(entry::HoofdGrid grid) const override;
    std::vector<std::string> gridColumnFields(entry::HoofdGrid grid) const override;
    bool repaintGrid(entry::HoofdGrid grid) override;
    void closeWindow() override;
    void closeWhenShown() override;
    void whenShown(std::function<void()> step) override;
    void applicationError(std::exception_ptr error) override;
    entry::Platform& platform() override { return *platform_; }

    // ErrorSink
    void handleError(std::exception_ptr error) noexcept override;
    bool firstQuietError(std::exception_ptr error) noexcept override;

    // The handlers, named as the form binds them. The scaling kit's events:
    void FormCreate();
    void GTDBForm1GTOnActivate();
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    void GTDBForm1GTOnKeyPress(QChar& key);
    void GTDBForm1GTOnResize();
    // Menu and tool bar.
    void Nieuw1Click(QObject* sender);
    void Afsluiten1Click(QObject* sender);
    void Help1Click(QObject* sender);
    void SpeedButton1Click(QWidget* sender);
    void SpeedButton2Click(QWidget* sender);
    void SpeedButton3Click(QWidget* sender);
    // Pages.
    void PageControl1Changing(QWidget* sender, bool& allowChange);
    void PageControl1Change(QWidget* sender);
    // The dwelling grid and its explanation area.
    void DBGrid_InkomstenColExit(QWidget* sender);
    void DBGrid_InkomstenDrawColumnCell(DataGrid* sender, DataGrid::CellDraw& cell);
    void DBGrid_InkomstenEnter(QWidget* sender);
    void DBGrid_InkomstenExit(QWidget* sender);
    void DBGrid_InkomstenKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    void DBGrid_InkomstenKeyPress(QWidget* sender, QChar& key);
    void Memo_InkomstenEnter(QWidget* sender);
    // The interest and costs grid and its explanation area.
    void DBGrid_AftrekPostenDrawColumnCell(DataGrid* sender, DataGrid::CellDraw& cell);
    void DBGrid_AftrekPostenEnter(QWidget* sender);
    void DBGrid_AftrekPostenExit(QWidget* sender);
    void DBGrid_AftrekPostenKeyDown(QWidget* sender, int& key, Qt::KeyboardModifiers shift);
    void DBGrid_AftrekPostenKeyPress(QWidget* sender, QChar& key);
    void Memo_AftrekEnter(QWidget* sender);
    // The input edits of the pages "Aandeel in %" and "Bijleenregeling".
    void DBEditEnter(QWidget* sender);
    void DBEditExit(QWidget* sender);
    void DBEditKeyPressCijfers(QWidget* sender, QChar& key);
    void DBEditKeyPressCijfersExtra(QWidget* sender, QChar& key);
    // The amounts of the overview.
    void DBEdit20Enter(QWidget* sender);
    void DBEdit21Enter(QWidget* sender);
    void DBEdit10Enter(QWidget* sender);
    void DBEdit12Enter(QWidget* sender);
    void DBEdit6Enter(QWidget* sender);
    void DBEdit7Enter(QWidget* sender);
    void DBEdit8Enter(QWidget* sender);
    void DBEdit16Enter(QWidget* sender);
    void DBEdit9Enter(QWidget* sender);
    void DBLineEdit1Change(QWidget* sender);
    // The status bars' owner-drawn panels.
    void StatusBar_InkomstenDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter);
    void StatusBar_AftrekPostenDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter);
    void StatusBar_AandeelDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter);
    void StatusBar_OverzichtDrawPanel(StatusBar* sender, int panel, const QRect& rect, QPainter& painter);

    // Named controls the handlers work with ("ToolBar" names its class, so it has an accessor).
    ToolBar* toolBar() const { return toolBar_; }
    PageControl* PageControl1 = nullptr;
    DataGrid* DBGrid_Inkomsten = nullptr;
    DataGrid* DBGrid_AftrekPosten = nullptr;
    Memo* Memo_Inkomsten = nullptr;
    Memo* Memo_Aftrek = nullptr;
    StatusBar* StatusBar_Inkomsten = nullptr;
    StatusBar* StatusBar_AftrekPosten = nullptr;
    StatusBar* StatusBar_Aandeel = nullptr;
    StatusBar* StatusBar_Overzicht = nullptr;
    QProgressBar* ProgressBar_Inkomsten = nullptr;
    QProgressBar* ProgressBar_Aftrekposten = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void setUpWindow();
    void buildMenu();
    void bindEvents();
    void bindData(data::TDataModule1& dataModule);
    void layoutFrame();
    // The menu bar's font in proportion to the window's size, as the kit scales the others.
    void scaleMenuFont();
    void applyClientSize(int width, int height);
    // Puts the window's frame at the host's corner with the outer size the placement asked for,
    // fitted into the available area of the screen there (WindowPlacement.h).
    void placeAtHostCorner();
    // The window manager's frame around the window: its own once it is on the screen, before that
    // the frame of an earlier window.
    QMargins frame() const;
    // The layout pass's steps (HoofdLayoutPass.cpp).
    void fitLabelHeights();
    void layoutDwellingGrid(int screenFactor);
    void layoutCostsGrid(int screenFactor);
    void layoutOverviewBlocks();
    void scaleGridRowHeights();
    DataGrid* grid(entry::HoofdGrid which) const;
    StatusBar* statusBar(data::StatusBarId id) const;
    QProgressBar* progressBar(calc::TotalsRun run) const;
    // Commands and field entry (HoofdCommands.cpp, FieldEntry.cpp).
    bool savingReady() const;
    void paintToolBarTitle(const QString& title, const QColor& color);
    void zeroFillOverview();
    // Gives the focus to the next (or previous) control of the window's tab order that is a tab
    // stop and can take it, wrapping; the control with the focus counts as a whole (a grid with
    // its cell editor).
    void focusNextTabStop(bool forward);

    std::unique_ptr<MenuPainter> menuPainter_;
    ToolBar* toolBar_ = nullptr;
    QWidget* client_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    FormScaler* scaler_ = nullptr;
    FormEvents* formEvents_ = nullptr;
    BuiltForm built_;
    QtDialogs ownDialogs_{this};
    // Every message of the window passes here: an office server's outage is shown once per action.
    OutageDialogs outageDialogs_{&ownDialogs_};
    data::Dialogs* const dialogs_ = &outageDialogs_;
    entry::ShownErrors shownErrors_;
    QtHostPlatform ownPlatform_;
    entry::Platform* platform_ = &ownPlatform_;
    entry::QtWindowSettings ownSettings_;
    entry::WindowSettings* settings_ = &ownSettings_;
    data::TDataModule1* dataModule_ = nullptr;
    std::unique_ptr<HoofdViewBinding> binding_;
    // The category of the current cost line, read outside the cost grid's painting.
    CategoryWatch* costCategory_ = nullptr;
    QPointer<ModuleHelpWindow> helpWindow_;
    bool errorHandlerInstalled_ = false;
    QtScreenMetrics ownScreenMetrics_;
    const ScreenMetrics* screenMetrics_ = &ownScreenMetrics_;
    // The outer width and height the placement asked for; a client size given directly drops them.
    std::optional<int> outerWidth_;
    std::optional<int> outerHeight_;
    // The frame the latest placement counted with.
    QMargins placedFrame_;
    // Where the latest placement put the frame's corner, where the window stays (a drag by the
    // title bar takes it back there), and the moves back asked for since.
    std::optional<QPoint> pinnedCorner_;
    int pinAttempts_ = 0;
    static constexpr int maxPinAttempts = 3;
    static constexpr int pinDelayMs = 300;
    QTimer pinTimer_;
    void backToPinnedCorner();
    // Steps waiting for the window to stand on the screen (whenShown).
    std::vector<std::function<void()>> whenShown_;
    // Runs the waiting steps while the window is shown and no other modal window stands over it
    // (a question asked meanwhile, the close question among them); drops them once it is hidden.
    void runWhenShownSteps();
    // The global rectangles of the current page's input fields and grid columns, which the help
    // avoids covering.
    std::vector<QRect> fieldsOfPage() const;
    // The grids' row height at the design size; 0 until it is set, when the pass leaves rows alone.
    int designRowHeight_ = 0;
    // The menu bar's font height and its own height with that font, as designed.
    int designMenuPixels_ = 0;
    int designMenuHeight_ = 0;
};

}  // namespace woning::ui
