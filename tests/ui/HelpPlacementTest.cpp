// Where the help stands: beside the window where there is room, else on the side of the screen
// where it hides the least of the fields being worked in.
#include "ui/HelpPlacement.h"

#include <gtest/gtest.h>

namespace woning::testing {
namespace {

TEST(HelpPlacementTest, TheHelpHidesTheLeastOfTheFieldsOrStandsBesideTheWindow) {
    const QRect area(0, 0, 1280, 994);
    const QSize help(576, 845);
    // The cost grid of a window as large as the area: a category column, a wide description and
    // the two amount columns at the right.
    const std::vector<QRect> costColumns = {
        {0, 60, 88, 600}, {88, 60, 652, 600}, {740, 60, 282, 600}, {1022, 60, 256, 600}};
    // A page of labels at the left and its input edits at the right ("Aandeel in %").
    const std::vector<QRect> editsAtTheRight = {{996, 70, 250, 40}, {996, 130, 250, 40}, {996, 380, 250, 40}};
    const std::vector<QRect> editsAtTheLeft = {{20, 70, 250, 40}, {20, 130, 250, 40}};
    struct Case {
        const char* what;
        QRect window;
        std::vector<QRect> fields;
        int left;  // where the help's frame begins
    };
    const Case cases[] = {
        {"the cost grid: the amount columns stay in view", area, costColumns, 0},
        {"edits at the right", area, editsAtTheRight, 0},
        {"edits at the left", area, editsAtTheLeft, 1280 - 576},
        {"a page without fields: at the right, as before", area, {}, 1280 - 576},
        {"room to the right of a smaller window", {0, 0, 700, 500}, editsAtTheLeft, 700},
        {"room only to the left of a window at the far corner", {600, 200, 680, 500}, editsAtTheRight, 24},
    };
    for (const Case& c : cases) {
        const QRect placed = ui::helpPlace(help, c.window, area, c.fields);
        EXPECT_EQ(placed.left(), c.left) << c.what;
        EXPECT_EQ(placed.size(), help) << c.what;
        EXPECT_TRUE(area.contains(placed)) << c.what;
        EXPECT_EQ(placed.top(), (994 - 845) / 2) << c.what;
    }
    // A help larger than the area is cut down to it.
    EXPECT_EQ(ui::helpPlace(QSize(2000, 2000), area, area, {}), area);
}

}  // namespace
}  // namespace woning::testing
