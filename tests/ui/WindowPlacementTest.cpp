// Where the window goes on the screen: at the host's corner at the size asked for, never past the
// screen's available area, and never below its design size while the screen has room for that.
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

namespace woning::testing {
namespace {

TEST(WindowPlacementTest, TheWindowKeepsTheCornerWhereItFitsAndOtherwiseStaysOnTheArea) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize design(636, 467);
    struct Case {
        const char* name;
        QSize wanted;
        QPoint corner;
        QRect area;
        QRect placed;
    };
    const Case cases[] = {
        {"fits at the corner", {800, 600}, {100, 100}, screen, {100, 100, 800, 600}},
        {"as large as the screen at the corner", {1920, 1080}, {0, 0}, screen, {0, 0, 1920, 1080}},
        // The desktop entry's host stands centred; what is left of the screen is still larger than
        // the design.
        {"a centred host limits the size", {1920, 1080}, {601, 307}, screen, {601, 307, 1319, 773}},
        {"too little room moves the corner back", {1920, 1080}, {1500, 800}, screen, {1284, 613, 636, 467}},
        {"a small window near the edge moves back", {700, 500}, {1500, 800}, screen, {1284, 613, 636, 467}},
        {"a corner off the area is brought onto it", {800, 600}, {-50, -30}, screen, {0, 0, 800, 600}},
        {"a corner past the area", {800, 600}, {2500, 1200}, screen, {1284, 613, 636, 467}},
        {"a panel at the top", {1920, 1080}, {0, 0}, {0, 30, 1920, 1050}, {0, 30, 1920, 1050}},
        {"an area smaller than the design", {1920, 1080}, {0, 0}, {0, 0, 600, 400}, {0, 0, 600, 400}},
        {"a second screen to the right", {1920, 1080}, {1920, 0}, {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}},
        {"no screen at all", {800, 600}, {10, 20}, QRect(), {10, 20, 800, 600}},
    };
    for (const Case& c : cases) {
        const QRect placed = ui::fitOnScreen(c.wanted, c.corner, c.area, design);
        EXPECT_EQ(placed, c.placed) << c.name;
        if (!c.area.isEmpty()) {
            EXPECT_TRUE(c.area.contains(placed)) << c.name;
        }
    }
}

TEST(WindowPlacementTest, OnlyALengthOfAtLeastTheDesignsGivesAUsableWindow) {
    struct Case {
        int length;
        bool usable;
    };
    const Case cases[] = {{0, false}, {-5, false}, {1, false}, {635, false}, {636, true}, {1920, true}, {99999, true}};
    for (const Case& c : cases) EXPECT_EQ(ui::usableLength(c.length, 636), c.usable) << c.length;
}

}  // namespace
}  // namespace woning::testing
