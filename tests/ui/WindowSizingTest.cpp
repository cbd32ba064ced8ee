// Window sizing on the running window: grid columns with the platform's scroll bar, the screen
// factor, status panels and tabs, row heights, tiny sizes, and the place at the host's corner.
#include "HoofdFixture.h"
#include "ui/DataGrid.h"
#include "ui/PageControl.h"
#include "ui/ScreenMetrics.h"
#include "ui/StatusBar.h"
#include "ui/StatusPanelWidths.h"

#include <QHeaderView>
#include <QMoveEvent>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QWindow>

#include <vector>

namespace woning::testing {
namespace {

// The platform style with the scroll bars of a classic Windows desktop: 17 pixels wide.
class WideScrollBars : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style it wraps.
    WideScrollBars() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    // Answers for the scroll bar's extent alone and passes the other metrics on to Fusion, so the
    // widths in the tests do not depend on the scroll bar of the machine they run on.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent) return 17;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Widths in column order, so a comparison with a list also checks the number of columns.
std::vector<int> columnWidths(const ui::DataGrid& grid) {
    std::vector<int> widths;
    for (int i = 0; i < grid.gridColumnCount(); ++i) widths.push_back(grid.columnWidth(i));
    return widths;
}

// The bars on which the screen factor test expects the same panel widths, whichever page they are
// on.
const char* const statusBars[] = {"StatusBar_Inkomsten", "StatusBar_AftrekPosten", "StatusBar_Aandeel",
                                  "StatusBar_Overzicht"};

TEST(WindowSizingTest, AtTheDesignSizeBothGridsFitTheirColumnsBesideA17PixelScrollBar) {
    // The style holds for the whole application, which takes ownership of it. It is set before the
    // window is built, and the inner block destroys the window before the style is put back.
    QApplication::setStyle(new WideScrollBars);
    {
        ShownHoofd shown(0, false);
        const ui::FixedScreenMetrics screen(1024);
        shown.window->setScreenMetrics(&screen);
        struct Case {
            const char* grid;
            int page;
            std::vector<int> columns;
        };
        // Both grids are 623 wide at the design size when their columns are shared out.
        const Case cases[] = {
            {"DBGrid_Inkomsten", 0, {29, 47, 157, 91, 47, 78, 78, 72}},
            {"DBGrid_AftrekPosten", 1, {38, 310, 132, 119}},
        };
        for (const Case& c : cases) {
            // A widget on a page that is not in front does not count as visible, so the page is
            // brought up before its scroll bar is checked.
            shown.window->setActivePage(c.page);
            QCoreApplication::processEvents();
            auto* grid = shown.control<ui::DataGrid>(c.grid);
            EXPECT_EQ(columnWidths(*grid), c.columns) << c.grid;
            QScrollBar* bar = grid->verticalScrollBar();
            EXPECT_TRUE(bar->isVisible()) << c.grid << ": shown even without rows";
            EXPECT_EQ(bar->width(), 17) << c.grid;
            int total = 0;
            for (int w : c.columns) total += w;
            EXPECT_GT(grid->viewport()->width(), total) << c.grid << ": a few pixels stay free on the right";
        }
    }
    // Leaves plain Fusion for the tests that run afterwards.
    QApplication::setStyle(QStringLiteral("Fusion"));
}

TEST(WindowSizingTest, TheScreenFactorSetsGridWidthsAndTabsAndTheWindowWidthThePanels) {
    struct Case {
        int screenWidth;
        int windowWidth;
        int factor;
        int tabWidth;
        int panels[3];
    };
    // The factor equals the screen's width divided by 640, rounded down: 639 gives 0, 1280 gives
    // 2. The panels are an eighth, a third and a seventh of the window's width, so 1024 gives 128,
    // 341 and 146. The tab width is a sixth of the window's width less twice the factor: 1280 / 6
    // = 213, less 4, is 209.
    const Case cases[] = {
        {1024, 1024, 1, 168, {128, 341, 146}},
        {600, 1024, 0, 170, {128, 341, 146}},  // below 640 pixels the grids fill their pages
        {639, 700, 0, 116, {87, 233, 100}},
        {1280, 1280, 2, 209, {160, 426, 182}},
        {1920, 1920, 3, 314, {240, 640, 274}},
    };
    for (const Case& c : cases) {
        ShownHoofd shown(0, false);
        const ui::FixedScreenMetrics screen(c.screenWidth);
        shown.window->setScreenMetrics(&screen);
        shown.window->setWidth(c.windowWidth);
        shown.window->setHeight(768);
        QCoreApplication::processEvents();
        // Asserted before the rest because the expected panel and tab widths are worked out from
        // this outer width.
        ASSERT_EQ(shown.window->frameGeometry().width(), c.windowWidth) << c.screenWidth;
        auto* pages = shown.control<ui::PageControl>("PageControl1");
        EXPECT_EQ(pages->tabWidth(), c.tabWidth) << c.screenWidth;
        for (int i = 0; i < pages->count(); ++i)
            EXPECT_EQ(pages->tabBar()->tabRect(i).width(), c.tabWidth) << c.screenWidth << ": tab " << i << " as drawn";
        for (const char* name : statusBars) {
            auto* bar = shown.control<ui::StatusBar>(name);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->panel(i).width, c.panels[i]) << c.screenWidth << " " << name;
            EXPECT_EQ(bar->panel(3).width, 50) << name << ": panel 3 keeps its width";
        }
        for (const char* name : {"DBGrid_Inkomsten", "DBGrid_AftrekPosten"}) {
            QWidget* grid = shown.control(name);
            // The grid is narrower than its page by twice the factor: 6 pixels on a screen 1920
            // wide, none below 640.
            EXPECT_EQ(grid->width(), grid->parentWidget()->width() - 2 * c.factor) << c.screenWidth << " " << name;
        }
    }
}

TEST(WindowSizingTest, ThePlacementsOuterSizeHoldsOnceTheWindowIsFramed) {
    // The window gets pointers to both objects, so they are declared first and outlive it.
    NoWindowSettings settings;
    ScriptedDialogs dialogs;
    ui::TFrm_Hoofd window(&settings);
    window.setDialogs(&dialogs);
    // As the creation handler does, before the window has a frame.
    window.setWidth(700);
    window.setHeight(500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.move(0, 0);
    // The window system reports frame and position through events, so several rounds are given for
    // the size to settle.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(window.frameGeometry().size(), QSize(700, 500));
    // A client size given afterwards is kept as given.
    window.setClientSize(634, 425);
    // The move brings the window new events after the client size was set; they must not bring
    // back the earlier outer size of 700 x 500.
    window.move(5, 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.clientArea()->size(), QSize(634, 425));
    window.close();
}

TEST(WindowSizingTest, AStoredSizeThatCannotGiveAUsableWindowReadsAsNoneAndNoneReachesPastTheScreen) {
    // The expected sizes come from the screen the test runs on, which has to offer at least 700 x
    // 500 for the fourth case to hold.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QSize stored;
        QSize shown;
    };
    // Width and height are judged separately. A length of 0, -5 or 1 counts as not stored and
    // gives way to the available length, so 700 x 0 keeps its width and takes the area's height.
    const Case cases[] = {
        {{0, 0}, area.size()},       {{-5, -5}, area.size()},   {{1, 1}, area.size()},
        {{700, 500}, {700, 500}},    {{700, 0}, {700, area.height()}},
        {{5000, 5000}, area.size()},  // limited to the screen
    };
    for (const Case& c : cases) {
        NoWindowSettings settings;
        ScriptedDialogs dialogs;
        ui::TFrm_Hoofd window(&settings);
        window.setDialogs(&dialogs);
        // As the creation handler applies the stored placement.
        window.setWidth(c.stored.width());
        window.setHeight(c.stored.height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(window.frameGeometry().size(), c.shown) << c.stored.width() << " x " << c.stored.height();
        EXPECT_TRUE(area.contains(window.frameGeometry())) << c.stored.width() << " x " << c.stored.height();
        window.close();
    }
}

TEST(WindowSizingTest, AChangedTabHeightKeepsTheGridsAndBlocksFittedToTheirPages) {
    ShownHoofd shown(0, false);
    // The height changes twice, to 40 and then to 20, so the pages have to be fitted again after
    // each change and not just once.
    for (std::int16_t tabs : {40, 20}) {
        shown.window->setTabHeight(tabs);
        QCoreApplication::processEvents();
        QWidget* grid = shown.control("DBGrid_Inkomsten");
        QWidget* memo = shown.control("Memo_Inkomsten");
        QWidget* page = grid->parentWidget();
        // Grid, memo and status bar share the height of the page, with 15 pixels left over.
        EXPECT_EQ(grid->height(), page->height() - memo->height() - shown.control("StatusBar_Inkomsten")->height() - 15)
            << tabs;
        EXPECT_EQ(memo->y(), grid->height() + 4) << tabs;
        QWidget* block = shown.control("Panel_Overzicht1");
        // On the overview page the block, Panel2 and the status bar use up the height completely,
        // so a change to one of them has to be taken out of the block.
        EXPECT_EQ(block->height(), block->parentWidget()->height() - shown.control("Panel2")->height() -
                                       shown.control("StatusBar_Overzicht")->height())
            << tabs;
    }
}

TEST(WindowSizingTest, StatusPanelsAreSizedBarByBarAndABarThatFailsIsReported) {
    ScriptedDialogs dialogs;
    // The broken bar stands between two sound ones, so the sizing of the last shows that a failure
    // does not end the run.
    ui::StatusBar first, broken, last;
    for (ui::StatusBar* bar : {&first, &last}) {
        for (int i = 0; i < 4; ++i) bar->addPanel({i > 0, 50, {}});
    }
    // Two panels only: sizing reaches panel 2, which this bar does not have, and fails there.
    broken.addPanel({false, 50, {}});
    broken.addPanel({true, 50, {}});
    ui::StatusBar* const bars[] = {&first, &broken, &last};
    ui::sizeStatusPanels(bars, 1024, dialogs);
    // One failing bar gives one message; the two sound bars add none.
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>({"Fout: Statusbarvakjes"}));
    for (ui::StatusBar* bar : {&first, &last}) {
        EXPECT_EQ(bar->panel(0).width, 128);
        EXPECT_EQ(bar->panel(1).width, 341);
        EXPECT_EQ(bar->panel(2).width, 146);
        EXPECT_EQ(bar->panel(3).width, 50) << "panel 3 keeps its width";
    }
    EXPECT_EQ(broken.panel(0).width, 128) << "what could be set before the failure stays";
}

TEST(WindowSizingTest, GridRowsScaleWithTheWindowAndNeverCutTheirText) {
    SuiteDatabase db;
    const int client = db.addClient("Jansen, J.P.");
    db.exec("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ) VALUES (?, 1, 'Kerkstraat 12', 250000)",
            {engine::Value(std::int64_t{client})});
    ShownHoofd shown(client);
    ASSERT_TRUE(shown.active);
    struct Case {
        QSize client;
        int rowHeight;  // 0: the font's line height decides
    };
    // Rows are 20 high at the design's client height of 425 and grow in proportion: 850 gives 40,
    // and 20 * 1047 / 425 = 49.3 gives 49. At a height of 90 the same sum would give 4, less than
    // a line of text, so there only the lower limit is checked.
    const Case cases[] = {
        {{634, 425}, 20},
        {{1268, 850}, 40},
        {{1914, 1047}, 49},  // a 1920 x 1080 screen less the menu bar
        {{634, 90}, 0},      // fonts keep their size below a client height of 100, rows must not shrink under them
    };
    for (const Case& c : cases) {
        shown.window->setClientSize(c.client.width(), c.client.height());
        QCoreApplication::processEvents();
        for (const char* name : {"DBGrid_Inkomsten", "DBGrid_AftrekPosten"}) {
            auto* grid = shown.control<ui::DataGrid>(name);
            const int rows = grid->verticalHeader()->defaultSectionSize();
            const int text = grid->fontMetrics().lineSpacing();
            if (c.rowHeight > 0) {
                EXPECT_EQ(rows, c.rowHeight) << c.client.height() << " " << name;
            }
            EXPECT_GE(rows, text) << c.client.height() << " " << name;
        }
    }
    auto* grid = shown.control<ui::DataGrid>("DBGrid_Inkomsten");
    // A row already in the grid has a height of its own, so a new default alone would not prove
    // that it was resized.
    EXPECT_EQ(grid->rowHeight(0), grid->verticalHeader()->defaultSectionSize()) << "the stored row follows";
    shown.window->setClientSize(634, 425);
    for (int page : {0, 1}) {
        // Visibility can be read only for the page in front, so each grid's page is brought up
        // before its scroll bar is checked.
        shown.window->setActivePage(page);
        QCoreApplication::processEvents();
        auto* g = shown.control<ui::DataGrid>(page == 0 ? "DBGrid_Inkomsten" : "DBGrid_AftrekPosten");
        EXPECT_TRUE(g->verticalScrollBar()->isVisible()) << page << ": its rows fit, the scroll bar shows all the same";
    }
}

TEST(WindowSizingTest, TinyWindowsEndTheLayoutWithoutLoopingOrNegativeColumns) {
    ShownHoofd shown(0, false);
    const ui::FixedScreenMetrics screen(1024);
    shown.window->setScreenMetrics(&screen);
    // The sizes shrink to a single pixel, far less than the columns and bars need. Getting through
    // the loop at all shows that the layout ends; the check on the widths shows that the missing
    // room is not taken from columns as a negative width.
    for (QSize client : {QSize(30, 30), QSize(10, 10), QSize(3, 2), QSize(1, 1)}) {
        shown.window->setClientSize(client.width(), client.height());
        QCoreApplication::processEvents();
        for (const char* name : {"DBGrid_Inkomsten", "DBGrid_AftrekPosten"}) {
            for (int w : columnWidths(*shown.control<ui::DataGrid>(name))) {
                EXPECT_GE(w, 0) << client.width() << " " << name;
            }
        }
    }
    // Back at the design size the grid still has its four columns, so the tiny sizes did not cost
    // it any.
    shown.window->setClientSize(634, 425);
    EXPECT_EQ(columnWidths(*shown.control<ui::DataGrid>("DBGrid_AftrekPosten")).size(), 4u);
}

// Counts the moves the window is told of.
class MoveCounter : public QObject {
public:
    // Set back to 0 by the test between the phases, so moves made while settling are not counted.
    int moves = 0;

protected:
    // Returns false so that the window still handles the event itself; the filter counts without
    // changing what happens.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move) ++moves;
        return false;
    }
};

TEST(WindowSizingTest, TheWindowOpensAtTheHostsCornerAndThenStaysWhereTheWindowSystemPutsIt) {
    // The call state is shared with the other tests. The corner has to be set before the window is
    // created and is put back to 0 at the end, after the inner block has destroyed the window.
    data::CallState& call = entry::callState();
    call.HostLeft = 40;
    call.HostTop = 30;
    {
        ShownHoofd shown(0, false);
        ASSERT_TRUE(shown.active);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.window->frameGeometry().topLeft(), QPoint(40, 30)) << "placed at 0, 0 before it was shown";
        // Declared after shown and so destroyed first; Qt drops a filter when its object is
        // destroyed.
        MoveCounter counter;
        shown.window->installEventFilter(&counter);
        struct Case {
            const char* how;
            std::function<void()> move;
            QPoint expected;
        };
        // A window manager may shift a window it takes on (below a panel, say); the window never
        // moves itself back, which would make the two bounce it to and fro.
        const Case cases[] = {
            {"by code", [&] { shown.window->move(300, 200); }, {300, 200}},
            {"by the window system", [&] { shown.window->windowHandle()->setFramePosition(QPoint(250, 120)); },
             {250, 120}},
        };
        // One case moves the window through the widget, the other through its native window, as a
        // window manager would. In both the window has to accept the new place.
        for (const Case& c : cases) {
            c.move();
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            EXPECT_EQ(shown.window->frameGeometry().topLeft(), c.expected) << c.how;
            // The first rounds carry out the move itself, which may count. From here on a further
            // move could only come from the window or the window system correcting the position.
            counter.moves = 0;
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            EXPECT_EQ(counter.moves, 0) << c.how << ": nothing moves afterwards";
        }
    }
    call.HostLeft = 0;
    call.HostTop = 0;
}

}  // namespace
}  // namespace woning::testing
