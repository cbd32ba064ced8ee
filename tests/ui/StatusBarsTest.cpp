// The status bars show each table's editing state, whom the window works for, and carry the
// totals' progress bar over their last panel.
#include "WindowFixture.h"
#include "engine/Dataset.h"
#include "ui/StatusBar.h"
#include "ui/StatusBars.h"

#include <QProgressBar>

namespace woning::testing {
namespace {

// The text depends on both numbers. Panel 1 carries a name, the first one for 1 and the second for
// 2, while panel 2 carries a fixed word, so (2, 1) gives " de Vries" and (2, 2) gives " Partner".
// A kind or panel outside 1 and 2 gives an empty text, not an error. The leading space is part of
// the expected text.
TEST(NamePanelTest, TheDeclarantOrThePartnerByTheCallsDeclarantKind) {
    struct Case {
        int aangever;
        int panel;
        const char* text;
    } cases[] = {
        {1, 1, " Jansen"},   {1, 2, " Bel.plichtige"},
        {2, 1, " de Vries"}, {2, 2, " Partner"},
        {0, 1, ""},          {3, 2, ""},
        {1, 0, ""},          {2, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::namePanelText(c.aangever, c.panel, "Jansen", "de Vries").toStdString(), c.text)
            << c.aangever << "/" << c.panel;
}

class StatusBarsTest : public WindowFixture {
protected:
    // Goes through shown, so the window has to exist before this is called.
    QString state(const char* bar) const { return control<ui::StatusBar>(bar)->panel(0).text; }
};

TEST_F(StatusBarsTest, PanelZeroFollowsTheTablesEditingState) {
    open();
    EXPECT_EQ(state("StatusBar_Inkomsten"), "Bladeren");
    EXPECT_EQ(state("StatusBar_AftrekPosten"), "Bladeren");
    EXPECT_EQ(state("StatusBar_Aandeel"), "Bladeren");
    EXPECT_EQ(state("StatusBar_Overzicht"), "") << "the overview shows no state";
    // The key goes to the focused control, so the grid needs the focus before Insert can start a
    // new row in its table.
    focus("DBGrid_Inkomsten");
    key(Qt::Key_Insert);
    EXPECT_EQ(state("StatusBar_Inkomsten"), "Invoegen");
    // The new row gets its WOZ before the post; the post ends the insert, which brings the panel
    // back to Bladeren.
    dm().Tbl_WoningInkomstenWOZ->setInteger(100000);
    dm().Tbl_WoningInkomsten.post();
    EXPECT_EQ(state("StatusBar_Inkomsten"), "Bladeren");
    // Here the table is edited directly, without a key, so the panel has to follow the table's
    // state and not the grid's input.
    dm().Tbl_Woningalg.edit();
    EXPECT_EQ(state("StatusBar_Aandeel"), "Wijzigen");
    dm().Tbl_Woningalg.cancel();
    // Closing leaves the window object alive in shown, so the bar can still be read.
    shown->window->close();
    EXPECT_EQ(state("StatusBar_Inkomsten"), "Niet Actief");
}

TEST_F(StatusBarsTest, EveryBarDrawsTheNamePanelsAndTheGridBarsCarryTheirProgressBarOverPanel3) {
    entry::callState().Aangever = 2;
    shown = std::make_unique<ShownHoofd>(client);
    ASSERT_TRUE(shown->active);
    // Set again after opening, so that the grabs below paint with 2 whatever the opening left in
    // the call state.
    entry::callState().Aangever = 2;
    for (const char* name :
         {"StatusBar_Inkomsten", "StatusBar_AftrekPosten", "StatusBar_Aandeel", "StatusBar_Overzicht"}) {
        SCOPED_TRACE(name);
        auto* bar = control<ui::StatusBar>(name);
        // This grab's result is dropped; the pixels are read from the second one.
        bar->grab();
        const QImage image = bar->grab().toImage();
        EXPECT_TRUE(bar->panel(1).ownerDrawn);
        EXPECT_TRUE(bar->panel(2).ownerDrawn);
        // One pixel of pure black counts as drawn text; blended edge pixels of another shade do
        // not.
        for (int panel : {1, 2}) {
            const QRect r = bar->panelRect(panel);
            bool inked = false;
            for (int x = r.left(); x <= r.right() && !inked; ++x)
                for (int y = r.top(); y <= r.bottom() && !inked; ++y)
                    inked = image.pixelColor(x, y) == QColor(Qt::black);
            EXPECT_TRUE(inked) << "panel " << panel;
        }
    }
    struct Bar {
        const char* bar;
        const char* progress;
    } bars[] = {{"StatusBar_Inkomsten", "ProgressBar_Inkomsten"},
                {"StatusBar_AftrekPosten", "ProgressBar_Aftrekposten"},
                {"StatusBar_Overzicht", "ProgressBar1"}};
    for (const Bar& b : bars) {
        auto* bar = control<ui::StatusBar>(b.bar);
        // Asserted first because the 16 pixels expected below belong to a bar of this height.
        ASSERT_EQ(bar->height(), 21);
        const QRect panel = bar->panelRect(3);
        EXPECT_EQ(control<QProgressBar>(b.progress)->geometry(), QRect(panel.left(), panel.top(), panel.width(), 16))
            << b.progress;
    }
}

TEST_F(StatusBarsTest, ANameTooWideForItsPanelAtALargeWindowIsNarrowedNotCutOff) {
    // 1278 pixels wide, as on a 1280 x 1024 screen: panel 2 is 182 pixels, and " Bel.plichtige"
    // in the bold font scaled to the window's height is wider than that.
    entry::callState().Aangever = 1;
    open();
    shown->window->setClientSize(1278, 1000);
    QCoreApplication::processEvents();
    auto* bar = control<ui::StatusBar>("StatusBar_Inkomsten");
    const QRect r = bar->panelRect(2);
    ASSERT_GT(QFontMetrics(bar->font()).horizontalAdvance(QStringLiteral(" Bel.plichtige")), r.width())
        << "the case needs a text wider than its panel";
    const QImage image = bar->grab().toImage();
    // Columns are walked from left to right, so first is set once and last ends at the rightmost
    // black column; -1 means none was found. In a panel of 182 pixels the span has to exceed 91.
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (image.pixelColor(x, y) == QColor(Qt::black)) {
                if (first < 0) first = x;
                last = x;
            }
    ASSERT_GE(first, 0) << "nothing drawn";
    EXPECT_LT(last, r.right()) << "the text reaches the panel's edge: cut off";
    EXPECT_GT(last - first, r.width() / 2) << "the whole word, narrowed, still fills most of the panel";
}

}  // namespace
}  // namespace woning::testing
