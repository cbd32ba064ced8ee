// What the window looks like apart from its data: pictures, icon, menu painter, tool bar, tabs.
#include "HoofdFixture.h"
#include "ui/FormTable.h"
#include "ui/MenuPainter.h"
#include "ui/PageControl.h"
#include "ui/PageTabBar.h"
#include "ui/Pictures.h"
#include "ui/SpeedButton.h"
#include "ui/ToolBar.h"

#include <QMenuBar>
#include <QTabBar>

namespace woning::testing {
namespace {

// The pixel in the bottom left corner names the colour that is to become transparent. The test
// reads that colour from the drawn picture and then follows it through the conversion, pixel by
// pixel.
TEST(PicturesTest, EachButtonPictureHasItsSizeAndItsBottomLeftColourDrawnTransparent) {
    struct Case {
        ui::form::Picture picture;
        QSize size;
        QRgb bottomLeft;
    };
    const Case cases[] = {
        {ui::form::Picture::EuroSign, {44, 32}, qRgb(255, 255, 255)},
        {ui::form::Picture::WasteBin, {32, 32}, qRgb(0x80, 0x80, 0x00)},
        {ui::form::Picture::Calculator, {32, 32}, qRgb(0xC0, 0xC0, 0xC0)},
    };
    for (const Case& c : cases) {
        const QImage drawn = ui::drawPicture(c.picture);
        ASSERT_EQ(drawn.size(), c.size);
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(drawn.pixel(0, drawn.height() - 1) & 0xFFFFFF, c.bottomLeft & 0xFFFFFF);
        const QImage shown = ui::transparentByBottomLeft(drawn).toImage().convertToFormat(QImage::Format_ARGB32);
        int transparent = 0;
        // Together with the check in the loop this proves an exact match: pixels of another colour
        // are all opaque, so if the two counts are equal, each pixel in the key colour is
        // transparent. The upper limit for a 32 x 32 picture is 1024 * 9 / 10 = 921 key pixels.
        int keyColoured = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const bool key = (drawn.pixel(x, y) & 0xFFFFFF) == (c.bottomLeft & 0xFFFFFF);
                keyColoured += key;
                transparent += qAlpha(shown.pixel(x, y)) == 0;
                if (!key) {
                    EXPECT_EQ(qAlpha(shown.pixel(x, y)), 255);
                }
            }
        }
        EXPECT_EQ(transparent, keyColoured);
        // A picture that is all background would show nothing.
        EXPECT_LT(keyColoured, drawn.width() * drawn.height() * 9 / 10);
    }
    // colorCount() is 0 for an image without a colour table, so this also shows that the picture
    // is an indexed one.
    EXPECT_EQ(ui::drawPicture(ui::form::Picture::Calculator).colorCount(), 16);
}

TEST(WindowLookTest, CreationSetsTheIconTheToolBarAndMenuColoursAndTheFrame) {
    ShownHoofd shown(0, false);
    const QPixmap pijl = ui::resourcePicture("Pijl");
    ASSERT_FALSE(pijl.isNull());
    EXPECT_EQ(pijl.size(), QSize(16, 16));
    EXPECT_FALSE(shown.window->windowIcon().isNull());
    // Grey from creation until the window is first activated.
    ui::TFrm_Hoofd created(&shown.settings);
    EXPECT_EQ(created.control<ui::ToolBar>("ToolBar")->color(), QColor(0xA8, 0xA8, 0xA8));
    const ui::MenuPainter::Colors& menu = shown.window->menuPainter().colors();
    EXPECT_EQ(menu.iconBackColor, QColor(0x00, 0x80, 0xC0));
    EXPECT_EQ(menu.selectColor, QColor(0xAA, 0xE3, 0xFF));
    EXPECT_EQ(menu.checkedColor, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(menu.color, QColor(0xFF, 0xFF, 0xFF));
    const QFont font = shown.window->menuPainter().menuFont();
    EXPECT_EQ(font.family(), "Tahoma");
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_TRUE(font.bold());

    // The frame offers closing and the system menu but neither minimizing nor maximizing; equal
    // minimum and maximum sizes then fix the size itself.
    const Qt::WindowFlags flags = shown.window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(shown.window->minimumSize(), shown.window->maximumSize()) << "the user cannot resize it";
}

TEST(WindowLookTest, TheMainMenuHoldsAangifteWithItsShortcutsAndHelp) {
    ShownHoofd shown(0, false);
    // Texts are collected in menu order, so comparing the whole list also fails on an extra or a
    // misplaced entry.
    QStringList bar;
    for (QAction* action : shown.window->menuBar()->actions()) bar << action->text();
    EXPECT_EQ(bar, QStringList({"Aangifte", "Help"}));
    // Help is a plain entry that acts on its own, whereas Aangifte opens a menu.
    EXPECT_EQ(shown.window->menuAction("Help1")->menu(), nullptr);
    ASSERT_NE(shown.window->menuAction("Aangifte1")->menu(), nullptr);
    EXPECT_EQ(shown.window->menuAction("Nieuw1")->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_EQ(shown.window->menuAction("Afsluiten1")->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST(WindowLookTest, TheTabUnderTheMouseIsHighlightedAndAClickAsksTheChangeFirst) {
    ShownHoofd shown(0, false);
    auto* pages = shown.control<ui::PageControl>("PageControl1");
    auto* tabs = static_cast<ui::PageTabBar*>(pages->tabBar());
    // No button is pressed: hovering alone sets the hot tab, and moving to another tab replaces
    // it.
    QTest::mouseMove(tabs, tabs->tabRect(2).center());
    EXPECT_EQ(tabs->hotTab(), 2);
    QTest::mouseMove(tabs, tabs->tabRect(4).center());
    EXPECT_EQ(tabs->hotTab(), 4);

    bool allow = false;
    int changes = 0;
    // The handler reads allow by reference, so one handler first refuses and then admits the same
    // click. On a refusal the page stays at 0 and onChange is not called, which is why changes is
    // 1 and not 2 after both clicks.
    pages->onChanging = [&](QWidget*, bool& allowChange) { allowChange = allow; };
    pages->onChange = [&](QWidget*) { ++changes; };
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(pages->currentIndex(), 0) << "a refused change keeps the page";
    allow = true;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_EQ(pages->currentIndex(), 3);
    EXPECT_EQ(changes, 1);
    // Page changes from code go past onChange, so a caller that relies on that handler's work has
    // to do it itself.
    pages->setActivePage(1);
    EXPECT_EQ(changes, 1) << "the program's own page change raises nothing";
}

}  // namespace
}  // namespace woning::testing
