// The sum-line edit writes a line under itself and a sign to its right on its parent's surface;
// checked on rendered pixels.
#include "HoofdFixture.h"
#include "ui/Panel.h"
#include "ui/SumLineDBEdit.h"

#include <QGroupBox>
#include <QImage>
#include <QScreen>
#include <QTabWidget>

#include <functional>

namespace woning::testing {
namespace {

// Fills the bare test surface, so a pixel that has this exact colour carries neither line nor sign
// nor a remnant of them.
const QColor grey(0x80, 0x80, 0x80);
// The panel colour in the cases below, and the colour expected around the lines on the overview's
// own block.
const QColor overviewBlue(0x00, 0x6A, 0x9D);

// Adds nothing to the panel but a type of its own, which is enough to tell an exact type check
// from one that accepts derived classes.
class DerivedPanel : public ui::Panel {};

// What the window shows once pending paints are done: its pixels on the screen, not a fresh
// rendering, so that whatever an earlier paint left behind is seen too.
QImage shownPixels(QWidget& window) {
    // Handling one event can post another, such as a repaint after a layout change, so a single
    // round might grab the window too early.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

// A top-level surface of 300 x 200 in grey with one sum-line edit at (20, 20, 100, 21) on the
// parent that makeParent puts on it (the surface itself when it returns null).
struct Surface {
    // The parent and the edit are created before the window is shown, so show() brings them up as
    // well. The outcome of the wait is kept in exposed because a fatal gtest assertion cannot
    // stand in a constructor; the tests assert it first.
    explicit Surface(const std::function<QWidget*(QWidget&)>& makeParent = {}) {
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, grey);
        window.setPalette(p);
        window.resize(300, 200);
        // An empty makeParent puts the edit on the window itself. One that is given has to return
        // a widget, since the result is used at once.
        parent = makeParent ? makeParent(window) : &window;
        if (parent != &window) parent->setGeometry(0, 0, 300, 200);
        edit = new ui::TDBLineEdit(parent);
        edit->setGeometry(20, 20, 100, 21);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    // The parent's pixels as the window shows them now.
    QImage pixels() { return shownPixels(window).copy(QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size())); }

    // How many rows around y carry the colour at column x.
    static int rowsOf(const QImage& image, int x, int y, const QColor& colour) {
        // Looks at the 11 rows from y - 5 to y + 5, so y has to lie at least 5 rows inside the
        // image. Matching rows are counted whether or not they adjoin.
        int rows = 0;
        for (int r = y - 5; r <= y + 5; ++r) rows += image.pixelColor(x, r) == colour ? 1 : 0;
        return rows;
    }

    // Owns the parent and the edit through Qt's parent-child tree; the two pointers below do not
    // delete anything.
    QWidget window;
    QWidget* parent = nullptr;
    ui::TDBLineEdit* edit = nullptr;
    bool exposed = false;
};

TEST(SumLineEditTest, ACodeCreatedControlDrawsAOnePixelWhiteLine30BelowAndNoSign) {
    Surface s;
    ASSERT_TRUE(s.exposed);
    EXPECT_EQ(s.edit->lineAfstand(), 30);
    EXPECT_EQ(s.edit->sign(), "");
    EXPECT_EQ(s.edit->signSize(), 10);
    EXPECT_EQ(s.edit->signHeight(), 10);
    EXPECT_EQ(s.edit->lineColor(), QColor(Qt::white));
    EXPECT_EQ(s.edit->lineDikte(), 1);
    EXPECT_EQ(s.edit->color(), QColor(Qt::white));  // the classic window colour
    EXPECT_EQ(s.edit->signBackground(), grey) << "a window parent lends its colour";

    const QImage image = s.pixels();
    // bottom 41 + 30; from left + 2 up to, not including, right + 6.
    for (int x = 22; x <= 125; ++x) ASSERT_EQ(image.pixelColor(x, 71), QColor(Qt::white)) << x;
    // The edit covers x 20 to 119, so the line starts at 20 + 2 = 22 and ends at 125; the
    // neighbours 21 and 126 show that it goes no further.
    EXPECT_EQ(image.pixelColor(21, 71), grey);
    EXPECT_EQ(image.pixelColor(126, 71), grey);
    EXPECT_EQ(Surface::rowsOf(image, 60, 71, Qt::white), 1);
    // Column 121 lies just right of the edit. Row 71 is left out because the line itself runs on
    // to column 125 there.
    for (int y = 0; y < 200; ++y) {
        for (int x = 121; x < 300; ++x) {
            if (y == 71) continue;
            ASSERT_EQ(image.pixelColor(x, y), grey) << "no sign: " << x << "," << y;
        }
    }
}

TEST(SumLineEditTest, ASettingOnlyStoresItsValueUntilTheControlPaintsAgain) {
    Surface s;
    ASSERT_TRUE(s.exposed);
    // Brings the first line onto the screen before the settings change, so the check below really
    // compares with an old line.
    s.pixels();
    s.edit->setLineColor(Qt::red);
    s.edit->setLineAfstand(40);
    EXPECT_EQ(s.pixels().pixelColor(60, 71), QColor(Qt::white)) << "nothing redrawn yet";
    // One repaint of the control has to do both jobs: the line moves from 41 + 30 = 71 to 41 + 40
    // = 81, and row 71 outside the control gets the parent's grey back.
    s.edit->update();
    const QImage image = s.pixels();
    EXPECT_EQ(image.pixelColor(60, 81), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 71), grey) << "the old line went with the control's paint";
}

TEST(SumLineEditTest, LineThicknessZeroAndOneGiveOnePixelThreeGivesThree) {
    struct Case {
        int lineDikte;
        int rows;
    };
    // Thickness 0 still draws a line. With 3 the line covers rows 70 to 72, which keeps row 71 in
    // the middle.
    const Case cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const Case& c : cases) {
        // A fresh surface for each case, so no line of an earlier thickness can be counted. Red
        // differs from both the grey surface and the white edit.
        Surface s;
        ASSERT_TRUE(s.exposed);
        s.edit->setLineDikte(c.lineDikte);
        s.edit->setLineColor(Qt::red);
        s.edit->update();
        const QImage image = s.pixels();
        EXPECT_EQ(Surface::rowsOf(image, 60, 71, Qt::red), c.rows) << c.lineDikte;
        EXPECT_EQ(image.pixelColor(60, 71), QColor(Qt::red)) << c.lineDikte << ": centred on the line's y";
    }
}

// A window and an exact ui::Panel lend the sign their colour. On the other parents the background
// stays black, the value it has when no colour was ever taken, even where the parent was given a
// colour, as the derived panel is.
TEST(SumLineEditTest, TheSignBackgroundFollowsOnlyAWindowOrAnExactlyPlainPanel) {
    struct Case {
        const char* parent;
        std::function<QWidget*(QWidget&)> make;
        QColor background;
    };
    auto panel = [](QWidget& w) {
        auto* p = new ui::Panel(&w);
        p->setColor(overviewBlue);
        return p;
    };
    const Case cases[] = {
        {"window", {}, grey},
        {"plain panel", panel, overviewBlue},
        {"derived panel",
         [](QWidget& w) {
             // The derived class does not inherit the constructor that takes a parent, so the
             // parent is set in a second step; from then on the surface's window owns the panel.
             auto* p = new DerivedPanel;
             p->setParent(&w);
             p->setColor(overviewBlue);
             return p;
         },
         Qt::black},
        {"group box", [](QWidget& w) { return new QGroupBox(&w); }, Qt::black},
        {"tab page",
         [](QWidget& w) {
             auto* tabs = new QTabWidget(&w);
             tabs->setGeometry(0, 0, 300, 200);
             // Created without a parent because addTab moves the page into the tab widget, which
             // then owns it. The edit's parent is thus two or more levels below the window, which
             // is why pixels() maps its origin.
             auto* page = new QWidget;
             tabs->addTab(page, QStringLiteral("page"));
             return page;
         },
         Qt::black},
    };
    for (const Case& c : cases) {
        Surface s(c.make);
        ASSERT_TRUE(s.exposed) << c.parent;
        s.edit->setSign(QStringLiteral("+"));
        s.edit->setSignSize(14);
        s.edit->setSignHeight(22);
        s.edit->update();
        const QImage image = s.pixels();
        EXPECT_EQ(s.edit->signBackground(), c.background) << c.parent;
        const QRect sign = s.edit->signRect();
        // The edit covers (20, 20, 100, 21), so the cell starts 12 pixels right of its right edge,
        // 120 + 12, and one pixel above its top, 20 - 1.
        EXPECT_EQ(sign.topLeft(), QPoint(132, 19)) << c.parent;
        // The cell's corner is background; the glyph is drawn in the line colour.
        EXPECT_EQ(image.pixelColor(sign.topLeft()), c.background) << c.parent;
        // One pixel in exactly the line's white is enough; the shape of the glyph is not checked.
        bool glyph = false;
        for (int y = sign.top(); y <= sign.bottom(); ++y) {
            for (int x = sign.left(); x <= sign.right(); ++x)
                glyph = glyph || image.pixelColor(x, y) == QColor(Qt::white);
        }
        EXPECT_TRUE(glyph) << c.parent;
    }
}

TEST(SumLineEditTest, OnAnUnsuitableParentTheSignKeepsTheLastColourTaken) {
    Surface s([](QWidget& w) {
        auto* p = new ui::Panel(&w);
        p->setColor(overviewBlue);
        return p;
    });
    ASSERT_TRUE(s.exposed);
    s.edit->setSign(QStringLiteral("+"));
    s.edit->update();
    s.pixels();
    // Without the blue taken here, the check after the change of parent would prove nothing.
    ASSERT_EQ(s.edit->signBackground(), overviewBlue);
    auto* box = new QGroupBox(&s.window);
    box->setGeometry(0, 0, 300, 200);
    s.edit->setParent(box);
    // setParent hides a widget, so the edit has to be shown again. The box was created after its
    // window was shown and needs its own show() too.
    s.edit->show();
    box->show();
    // pixels() crops the window to this parent, so it has to point to the box before the next
    // image is taken.
    s.parent = box;
    const QImage image = s.pixels();
    EXPECT_EQ(s.edit->signBackground(), overviewBlue);
    EXPECT_EQ(image.pixelColor(s.edit->signRect().topLeft()), overviewBlue);
}

TEST(SumLineEditTest, MovingOrResizingTheControlLeavesNoTraceAtTheOldPlace) {
    struct Case {
        const char* change;
        QRect bounds;
        int oldLineX;  // a point of the old line (y 71) that the control's new place leaves uncovered
    };
    // Both changes put the new line at y 111: 60 + 21 + 30 after the move, 20 + 61 + 30 after the
    // resize. The old line ran from x 22 to 125 at y 71. The moved edit starts at x 40 and leaves
    // x 30 free; the resized one ends at x 119 and leaves x 123 free.
    const Case cases[] = {{"move", {40, 60, 100, 21}, 30}, {"resize", {20, 20, 100, 61}, 123}};
    for (const Case& c : cases) {
        Surface s;
        ASSERT_TRUE(s.exposed);
        s.edit->setSign(QStringLiteral("+"));
        s.edit->update();
        QImage image = s.pixels();
        // Kept before the geometry changes, because signRect() follows the control and could not
        // give the old place afterwards.
        const QRect oldSign = s.edit->signRect();
        ASSERT_EQ(image.pixelColor(60, 71), QColor(Qt::white)) << c.change;
        s.edit->setGeometry(c.bounds);
        image = s.pixels();
        const int y = c.bounds.y() + c.bounds.height() + 30;
        EXPECT_EQ(image.pixelColor(c.bounds.x() + 40, y), QColor(Qt::white)) << c.change;
        ASSERT_FALSE(c.bounds.contains(c.oldLineX, 71)) << c.change;
        EXPECT_EQ(image.pixelColor(c.oldLineX, 71), grey) << c.change << ": the old line is gone";
        // If the old cell overlapped the new one or the control, its pixels could rightly be
        // something other than grey and the scan below would mean nothing.
        ASSERT_FALSE(oldSign.intersects(s.edit->signRect()) || oldSign.intersects(c.bounds)) << c.change;
        for (int y = oldSign.top(); y <= oldSign.bottom(); ++y) {
            for (int x = oldSign.left(); x <= oldSign.right(); ++x)
                ASSERT_EQ(image.pixelColor(x, y), grey) << c.change << ": the old sign is gone at " << x << "," << y;
        }
    }
}

// Runs the sum lines in the real window on the overview page, with a database of its own for each
// test. The rows are inserted before the window opens, so that the amounts reach the edits as a
// change of text, which is what turns the lines from black to white.
class OverviewSumLineTest : public ::testing::Test {
protected:
    OverviewSumLineTest() {
        const int client = db.addClient("Jansen, J.P.");
        const engine::Value id(std::int64_t{client});
        db.exec("INSERT INTO Woningalg (ID, VERHUUR, AANDEELBELPL) VALUES (?, 800, 100)", {id});
        db.exec("INSERT INTO TotWoning (ID, WONINGKOSTEN_CAT2) VALUES (?, 350)", {id});
        shown = std::make_unique<ShownHoofd>(client);
        shown->window->setActivePage(4);
        QCoreApplication::processEvents();
    }

    // Declared before shown, so the window is destroyed while its database still exists.
    SuiteDatabase db;
    std::unique_ptr<ShownHoofd> shown;
};

TEST_F(OverviewSumLineTest, BothAmountsGetAWhiteLineAndPlusOnTheBlueBlockAtTheDesignSize) {
    struct Case {
        const char* edit;
        int lineY;
        QPoint sign;
    };
    // The first edit lies at (190, 96, 100, 21) in the panel. Its line is therefore at 96 + 21 + 5
    // = 122 and its sign at (190 + 100 + 12, 96 - 1) = (302, 95). The second edit's line and sign
    // lie 98 pixels lower.
    const Case cases[] = {{"DBLineEdit1", 122, {302, 95}}, {"DBLineEdit2", 220, {302, 193}}};
    ASSERT_TRUE(shown->active);
    QWidget* panel = shown->control("Panel_Overzicht1");
    const QImage image = shownPixels(*shown->window);
    // The cases use the panel's coordinates while the image covers the whole window, so each point
    // is mapped first.
    auto at = [&](int x, int y) { return image.pixelColor(panel->mapTo(shown->window.get(), QPoint(x, y))); };
    for (const Case& c : cases) {
        auto* edit = shown->control<ui::TDBLineEdit>(c.edit);
        ASSERT_NE(edit, nullptr) << c.edit;
        EXPECT_EQ(edit->lineColor(), QColor(Qt::white)) << c.edit << ": the first change made it white";
        for (int x = 192; x <= 295; ++x) ASSERT_EQ(at(x, c.lineY), QColor(Qt::white)) << c.edit << " x " << x;
        EXPECT_EQ(at(191, c.lineY), overviewBlue) << c.edit;
        EXPECT_EQ(at(296, c.lineY), overviewBlue) << c.edit;
        EXPECT_EQ(at(240, c.lineY - 1), overviewBlue) << c.edit << ": one pixel thick";
        EXPECT_EQ(at(240, c.lineY + 1), overviewBlue) << c.edit;
        const QRect sign = edit->signRect();
        EXPECT_EQ(sign.topLeft(), c.sign) << c.edit;
        EXPECT_EQ(at(sign.left(), sign.top()), overviewBlue) << c.edit << ": the sign's cell takes the panel's colour";
        // Only pure white is counted, so blended edge pixels do not help to reach the limit.
        int white = 0;
        for (int y = sign.top(); y <= sign.bottom(); ++y) {
            for (int x = sign.left(); x <= sign.right(); ++x) white += at(x, y) == QColor(Qt::white) ? 1 : 0;
        }
        EXPECT_GT(white, 10) << c.edit << ": a white plus";
    }
}

TEST_F(OverviewSumLineTest, AResizedWindowMovesLineAndSignAndLeavesNothingAtTheDesignPlaces) {
    ASSERT_TRUE(shown->active);
    // Paints line and sign at the design places first; without that there would be nothing old to
    // leave behind after the resize.
    shownPixels(*shown->window);
    shown->window->setClientSize(1018, 700);
    QWidget* panel = shown->control("Panel_Overzicht1");
    auto* edit = shown->control<ui::TDBLineEdit>("DBLineEdit1");
    const QImage image = shownPixels(*shown->window);
    auto at = [&](int x, int y) { return image.pixelColor(panel->mapTo(shown->window.get(), QPoint(x, y))); };
    const QRect bounds = edit->geometry();
    // Makes sure the resize really moved or scaled the edit, since the checks on the old places
    // depend on it.
    ASSERT_NE(bounds, QRect(190, 96, 100, 21));
    // The line keeps its 5 pixels below the edit at the new size as well; the distance does not
    // scale with the window.
    const int y = bounds.y() + bounds.height() + 5;
    for (int x = bounds.x() + 2; x < bounds.x() + bounds.width() + 6; ++x)
        ASSERT_EQ(at(x, y), QColor(Qt::white)) << "the line at its new place, x " << x;
    // Where the design's line and sign were, and no control lies now, only the panel shows.
    for (int x = 270; x <= 300; ++x) EXPECT_EQ(at(x, 122), overviewBlue) << "old line, x " << x;
    // Scans the first four columns of the old sign's cell for leftover white. It does not ask for
    // blue, so another colour there is accepted.
    for (int row = 95; row < 95 + edit->signRect().height(); ++row) {
        for (int x = 302; x <= 305; ++x) EXPECT_NE(at(x, row), QColor(Qt::white)) << "old sign " << x << "," << row;
    }
}

TEST(OverviewSumLineChangeTest, TheLinesAreDrawnBlackUntilTheFirstChangeThenWhite) {
    ShownHoofd shown(0, false);
    ASSERT_TRUE(shown.active);
    shown.window->setActivePage(4);
    QCoreApplication::processEvents();
    QWidget* panel = shown.control("Panel_Overzicht1");
    auto* edit = shown.control<ui::TDBLineEdit>("DBLineEdit2");
    // Takes a new image at each call, so the same point, on the second edit's line, can be
    // compared before and after the change.
    auto lineColour = [&] {
        const QImage image = shownPixels(*shown.window);
        return image.pixelColor(panel->mapTo(shown.window.get(), QPoint(240, 220)));
    };
    EXPECT_EQ(lineColour(), QColor(Qt::black)) << "unbound: the text never changed";
    // A change of text from code counts as well, and no update() is needed: the new colour is on
    // the screen at the next grab.
    edit->setText(QStringLiteral("1"));
    EXPECT_EQ(edit->lineColor(), QColor(Qt::white));
    EXPECT_EQ(lineColour(), QColor(Qt::white));
    EXPECT_EQ(shown.control<ui::TDBLineEdit>("DBLineEdit1")->lineColor(), QColor(Qt::black))
        << "each control turns white on its own change";
}

}  // namespace
}  // namespace woning::testing
