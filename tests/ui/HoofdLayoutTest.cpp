// The window's layout as designed: tab order, scaling with the client size, docking.
#include "HoofdFixture.h"
#include "ui/DataGrid.h"
#include "ui/FormScaler.h"
#include "ui/Label.h"
#include "ui/MenuPainter.h"
#include "ui/PageControl.h"
#include "ui/StatusBar.h"

#include <QLineEdit>
#include <QMenuBar>

#include <string>
#include <vector>

namespace woning::testing {
namespace {

// Compares tab order, bounds and fonts with the design, which has a client area of 634 by 425, on
// windows without a data module. The scaling tests resize the client area and expect design values
// times the ratio of new to design size. tabWalk focuses a start control, sends Tab to whatever
// then has the focus and returns the object names visited. The start comes first in that list, and
// an empty name stands for no focus at all.
std::vector<std::string> tabWalk(QWidget* start, int steps) {
    std::vector<std::string> visited;
    start->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    visited.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        visited.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    }
    return visited;
}

TEST(HoofdLayoutTest, TabFromTheFirstInputOfAPageVisitsItsInputsInTabOrderAndWraps) {
    struct Case {
        int page;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {2, {"DBEdit4", "DBEdit3", "DBEdit5", "DBLookupComboBox1", "DBEdit2", "DBEdit1"}},
        {3,
         {"DBEditBijleen_EWR_Verleden", "DBEditBijleen_Opbrengst_EW_Oud", "DBEditBijleen_Verkoopkosten_EW_Oud",
          "DBEditBijleen_EW_Schuld_Oud", "DBEditBijleen_Aandeel_EW_Oud", "DBEditBijleen_Aankoopprijs_EW_Nieuw",
          "DBEditBijleen_Aankoopkosten_EW_Nieuw", "DBEditBijleen_Kosten_Verb_EW_Nieuw",
          "DBEditBijleen_Schuld_Verb_EW_Nieuw", "DBEditBijleen_Aflos_Schuld_EW_Nieuw", "DBEditBijleen_EW_Schuld_Nieuw",
          "DBEditBijleen_Aandeel_EW_Nieuw", "DBEditBijleen_EW_Reserve_Eindjaar"}},
    };
    for (const Case& c : cases) {
        // A new window for each case, so no page or focus is left over from the one before.
        ShownHoofd shown(0, false);
        ASSERT_TRUE(shown.active);
        shown.window->setActivePage(c.page);
        std::vector<std::string> expected = c.order;
        expected.push_back(c.order.front());  // past the last input Tab comes back to the first
        // As many steps as there are inputs: six from DBEdit4 give seven names, the seventh being
        // DBEdit4 again.
        EXPECT_EQ(tabWalk(shown.control(c.order.front().c_str()), static_cast<int>(c.order.size())), expected)
            << "page " << c.page;
    }
}

TEST(HoofdLayoutTest, TheDesignClientAreaHoldsToolBarAndPagesAtTheirDesignBounds) {
    ShownHoofd shown(0, false);
    struct Case {
        const char* control;
        QRect bounds;
    };
    // The tool bar's 43 and the pages' 382 together fill the client height of 425.
    const Case cases[] = {
        {"ToolBar", {0, 0, 634, 43}},   {"PageControl1", {0, 43, 634, 382}},  {"SpeedButton1", {39, 0, 40, 39}},
        {"Label2", {16, 16, 353, 18}},  // the layout pass makes a 13-pixel label 18 high
        {"DBEdit4", {488, 8, 121, 21}}, {"DBLineEdit2", {190, 194, 100, 21}},
    };
    EXPECT_EQ(shown.window->clientArea()->size(), QSize(634, 425));
    for (const Case& c : cases) EXPECT_EQ(shown.control(c.control)->geometry(), c.bounds) << c.control;
    EXPECT_EQ(shown.window->windowTitle(), "Eigen Woning");
    // The trailing spaces are part of the caption.
    EXPECT_EQ(shown.control<ui::Label>("Label6")->caption(), "Landcode (alleen nodig indien C-biljet)     ");
}

TEST(HoofdLayoutTest, ControlsAndFontsScaleWithTheClientArea) {
    ShownHoofd shown(0, false);
    // 1268 / 634 and 850 / 425 are both exactly 2, so no expected value below depends on rounding.
    shown.window->setClientSize(1268, 850);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.window->clientArea()->size(), QSize(1268, 850));

    // Twice the design size both ways: every bound and font height doubles.
    const QRect label = shown.control("Label2")->geometry();
    EXPECT_EQ(label.topLeft(), QPoint(32, 32));
    EXPECT_EQ(label.width(), 706);
    // Each number is the design bound doubled: 488, 8, 121 and 21.
    EXPECT_EQ(shown.control("DBEdit4")->geometry(), QRect(976, 16, 242, 42));
    EXPECT_EQ(shown.control("Memo_Inkomsten")->geometry().size(), QSize(1250, 222));
    struct FontCase {
        const char* control;
        int pixels;
    };
    const FontCase fonts[] = {
        {"Label2", 22},        // own font, 11 px
        {"DBEdit4", 22},       // the page control's bold font, inherited
        {"DBEdit20", 30},      // "Courier New" 15 px
        {"SpeedButton3", 48},  // 24 px
        {"StatusBar_Aandeel", 22},
    };
    for (const FontCase& f : fonts) EXPECT_EQ(shown.control(f.control)->font().pixelSize(), f.pixels) << f.control;
    EXPECT_EQ(shown.window->font().pixelSize(), 22);
    EXPECT_EQ(shown.control<ui::DataGrid>("DBGrid_Inkomsten")->titleFont().pixelSize(), 24);
    // The menu bar, outside the client area, grows with the rest, and the client keeps its size.
    EXPECT_EQ(shown.window->menuPainter().menuFont().pixelSize(), 22);
    EXPECT_EQ(shown.window->menuBar()->font().pixelSize(), 22);
    // Checked again after the menu font, because a taller menu bar must not take its extra height
    // from the client area.
    EXPECT_EQ(shown.window->clientArea()->size(), QSize(1268, 850));

    // Docked controls follow their parents' edges: the tool bar keeps the top, a status bar the
    // bottom of its page, with only their heights scaled.
    EXPECT_EQ(shown.control("ToolBar")->geometry(), QRect(0, 0, 1268, 86));
    QWidget* status = shown.control("StatusBar_Aandeel");
    QWidget* page = status->parentWidget();
    // Docked to the bottom, so the position follows from the page: its height less the bar's own
    // 42, across the full width.
    EXPECT_EQ(status->geometry(), QRect(0, page->height() - 42, page->width(), 42));
    EXPECT_EQ(shown.control("Panel_Diversen")->geometry(), QRect(0, 0, page->width(), page->height() - 42));
}

TEST(HoofdLayoutTest, BelowAClientHeightOf100FontsKeepTheirSize) {
    ShownHoofd shown(0, false);
    // Enlarged first so that the fonts stand at 22 pixels. A font that is kept can then be told
    // from one at its design size.
    shown.window->setClientSize(1268, 850);
    shown.window->setClientSize(317, 90);
    QCoreApplication::processEvents();
    // The ratios are 317 / 634 = 0.5 and 90 / 425 = 0.21, so 16 becomes 8 across and 3.4, cut to
    // 3, down.
    EXPECT_EQ(shown.control("Label2")->geometry().topLeft(), QPoint(8, 3));
    EXPECT_EQ(shown.control("Label2")->font().pixelSize(), 22);
    shown.window->setClientSize(634, 425);
    EXPECT_EQ(shown.control("Label2")->font().pixelSize(), 11);
    EXPECT_EQ(shown.window->menuPainter().menuFont().pixelSize(), 11) << "back at the design size";
    // Bounds must be computed from the design and not from the current ones: scaling the 3 back up
    // by 425 / 90 would give 14 instead of 16.
    EXPECT_EQ(shown.control("Label2")->geometry(), QRect(16, 16, 353, 18));
}

TEST(HoofdLayoutTest, ThePagesLieAboveTheTabsAtTheBottom) {
    ShownHoofd shown(0, false);
    auto* pages = shown.control<ui::PageControl>("PageControl1");
    EXPECT_EQ(pages->tabPosition(), QTabWidget::South);
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
    EXPECT_EQ(tabs, QStringList({"EW forfait", "Rente / Kosten", "Aandeel in %", "Bijleenregeling", "Overzicht"}));
    // The creation set the stored tab height (30 when none is stored).
    EXPECT_EQ(pages->tabHeight(), 30);
    // A margin of 4 pixels on each side: 634 - 8 = 626 wide, and 382 less the tabs' 30 and the two
    // margins is 344 high.
    EXPECT_EQ(pages->pageRect(pages->size()), QRect(4, 4, 626, 382 - 30 - 8));
    EXPECT_LT(pages->widget(0)->geometry().bottom(), pages->tabBar()->geometry().top());
}

// Every caption fits its label's height at any size the window takes: the layout keeps a scaled
// label at 18 pixels below a certain size, where the scaled font's lines are taller, and a caption
// drawn in that font would lose the descenders of g, j and p ("geldleningen", "Verkoopprijs").
TEST(HoofdLayoutTest, EveryCaptionFitsItsLabelsHeightAtEverySize) {
    ShownHoofd shown(0, false);
    const struct {
        int width, height;
    } sizes[] = {{634, 425}, {900, 600}, {950, 637}, {1008, 700}, {1264, 930}};
    for (const auto& size : sizes) {
        shown.window->setClientSize(size.width, size.height);
        QCoreApplication::processEvents();
        for (const ui::Label* label : shown.window->findChildren<ui::Label*>()) {
            if (label->caption().trimmed().isEmpty()) continue;
            const QFontMetrics metrics(label->paintFont(), label);
            EXPECT_LE(metrics.height(), label->height())
                << label->objectName().toStdString() << " at " << size.width << " x " << size.height;
        }
    }
}

// On the overview an amount's text stands on the baseline of its label's caption, at any size;
// centred in its taller edit in its larger font, it stood several pixels lower.
TEST(HoofdLayoutTest, TheOverviewsAmountsStandOnTheirLabelsBaselines) {
    ShownHoofd shown(0, false);
    shown.control<ui::PageControl>("PageControl1")->setCurrentIndex(4);
    const struct {
        const char* label;
        const char* amount;
    } pairs[] = {{"Label7", "DBEdit20"}, {"Label12", "DBLineEdit1"}, {"Label13", "DBEdit12"},
                 {"Label16", "DBEdit8"}, {"Label19", "DBEdit9"},     {"Label8", "DBEdit11"}};
    for (const QSize size : {QSize(634, 425), QSize(1008, 700), QSize(1264, 930)}) {
        shown.window->setClientSize(size.width(), size.height());
        QCoreApplication::processEvents();
        for (const auto& pair : pairs) {
            auto* label = shown.control<ui::Label>(pair.label);
            auto* amount = shown.control<QLineEdit>(pair.amount);
            amount->setText(QStringLiteral("14.150"));
            (void)amount->grab();  // the edit places its line when it paints
            const QRect cursor = amount->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const int amountBaseline = amount->y() + cursor.top() + amount->fontMetrics().ascent();
            const int labelBaseline = label->y() + QFontMetrics(label->paintFont(), label).ascent();
            EXPECT_NEAR(amountBaseline, labelBaseline, 1)
                << pair.amount << " at " << size.width() << " x " << size.height();
        }
    }
}

}  // namespace
}  // namespace woning::testing
