// What the grids show: the explanation of the cursor's column (and, in the cost grid, of the
// current line's category) and the cell colours of the dataset's state, read from painted cells.
#include "GridWindowFixture.h"
#include "ui/CellInset.h"
#include "ui/GridHeader.h"

#include <QImage>

namespace woning::testing {
namespace {

using GridLookTest = GridWindowTest;

TEST_F(GridLookTest, TheDwellingExplanationFollowsTheSelectedColumn) {
    ui::DataGrid* grid = focus(dwellings());
    // A row of category 2 skips no column, so the cursor can stand in all eight.
    const int row = rowOf(grid, 2, "Molenweg 3");
    struct Case {
        int column;
        QStringList lines;
    };
    const Case cases[] = {
        {0,
         {"Cat 1 = Eigen woning", "Cat 2 = Monumentenwoning zijnde hoofdverblijf",
          "           (Onderhoudskosten via PGA \"Uitgaven monumentenpand\")"}},
        {1,
         {"Bij Cat 2, Volgnummer woning", "Zelf aanmaken, begin bij 1 en hoog met 1 op voor elke volgende woning.",
          "(Wordt alleen gebruikt voor de koppeling met woning in PGA Monumenten.)"}},
        {2, {"Omschrijving adresgegevens"}},
        {3,
         {"Waarde in het economisch verkeer, die als basis dient", "voor de berekening van het eigen woning forfait."}},
        {4,
         {"Percentage gerechtigdheid in de eigen woning,", "ivm drempel onderhoudskosten monumentenwoning",
          "Cat 1 = altijd 100%", "Cat 2 = invullen (enter = 100%)",
          "Indien een woning Leeg of Te Koop staat of in Aanbouw is, dan 0% !"}},
        {5, {"Datum: Vanaf (enter = 01-01-2013)"}},
        {6, {"Datum: Tot en met (enter = 31-12-2013)"}},
        {7, {"Berekend forfait"}},
    };
    for (const Case& c : cases) {
        place(grid, row, c.column);
        // explanation() repaints the grid before it reads the memo, so the lines belong to the
        // column just chosen.
        EXPECT_EQ(explanation(grid), c.lines) << "column " << c.column;
    }
}

TEST_F(GridLookTest, TheCostExplanationFollowsTheColumnAndTheCategoryOfTheCurrentLine) {
    ui::DataGrid* grid = focus(costs());
    const QStringList categories = {
        "Categorie 1 = Aftrekbare rente eigenwoningschuld (Fin.kosten zie Cat 3, Rente restschuld zie Cat 4)",
        "Categorie 2 = Periodieke betalingen voor erfpacht, opstal of beklemming",
        "Categorie 3 = Financieringskosten eigen woning", "Categorie 4 = Rente restschuld vroegere eigen woning"};
    const QString nothing = "Voor deze categorie hoeft u hier niks in te vullen.";
    struct Case {
        int category;  // the line the cursor goes to (rows are ordered by category)
        int column;
        QStringList lines;
    };
    // The order jumps between the lines, 1, 3, 1, 2 and so on, so the cursor arrives both from
    // above and from below.
    const Case cases[] = {
        {1, 0, categories},
        {3, 1, {"Omschrijving"}},
        {1, 2, {"Eigenwoningschuld"}},
        {2, 2, {nothing}},
        {3, 2, {nothing}},
        {4, 2, {"Restschuld vroegere eigen woning"}},
        {4, 3, {"Rente restschuld"}},
        {3, 3, {"Financieringskosten"}},
        {2, 3, {"Bedrag periodieke betalingen"}},
        {1, 3, {"Aftrekbare rente"}},
    };
    // A known first line; from here the cases move by arrow keys alone.
    place(grid, 0, 0);
    for (const Case& c : cases) {
        // Up and down between the lines, as the user moves, in the column asked for.
        grid->setSelectedIndex(c.column);
        while (grid->dataset()->currentRow() < c.category - 1) key(Qt::Key_Down);
        while (grid->dataset()->currentRow() > c.category - 1) key(Qt::Key_Up);
        // With one line per category, category 3 is row 2; whichever of the two loops applies
        // stops there.
        EXPECT_EQ(explanation(grid), c.lines) << "category " << c.category << ", column " << c.column;
    }
    // A new line has no category yet: nothing to explain about its amount, its debt as for 2 and 3.
    while (grid->dataset()->currentRow() < grid->dataset()->recordCount() - 1) key(Qt::Key_Down);
    // The loop above stopped on the last line; this one Down more starts the new line.
    key(Qt::Key_Down);
    ASSERT_EQ(dm().Tbl_Woningaftr.state(), engine::DatasetState::Insert);
    // Amount first, then debt: the empty explanation has to give way to a text again while the
    // line still has no category.
    grid->setSelectedIndex(3);
    EXPECT_EQ(explanation(grid), QStringList()) << "the amount of a line without category";
    grid->setSelectedIndex(2);
    EXPECT_EQ(explanation(grid), QStringList{nothing});
}

TEST_F(GridLookTest, TheDesignTextIsGoneAtTheFirstPaint) {
    for (const char* memo : {"Memo_Inkomsten", "Memo_Aftrek"}) {
        ui::DataGrid* grid = focus(std::string(memo) == "Memo_Aftrek" ? costs() : dwellings());
        // A direct repaint, since the explanation is brought up to date when the grid paints.
        grid->viewport()->repaint();
        const QStringList lines = shown->control<ui::Memo>(memo)->lines();
        // Needed beside the next check: value(0) of an empty list is an empty string, which would
        // differ from the name as well.
        EXPECT_FALSE(lines.isEmpty()) << memo;
        // The design text is the memo's own name, in its first line.
        EXPECT_NE(lines.value(0), QString::fromLatin1(memo)) << memo;
    }
}

// The colour painted at a cell's left edge, clear of its text.
QColor painted(ui::DataGrid* grid, int row, int column) {
    // The picture is of the viewport alone, so its pixels match visualRect() without an offset, as
    // long as one pixel of the picture is one of the viewport.
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    return image.pixelColor(cell.left() + 1, cell.top() + 3);
}

TEST_F(GridLookTest, CellsArePaintedInTheColoursOfTheDatasetsState) {
    struct Case {
        bool costGrid;
        bool edited;
        QColor row;    // the current row, outside the cursor cell
        QColor focus;  // the cursor cell while the grid has the focus
    };
    // While browsing, the two grids differ in the colour of the cursor cell only; while editing
    // they share both greys.
    const Case cases[] = {
        {false, false, QColor(0x0072A8), QColor(0x005177)},
        {false, true, QColor(0xC0C0C0), QColor(0x808080)},
        {true, false, QColor(0x0072A8), QColor(0x005E8A)},
        {true, true, QColor(0xC0C0C0), QColor(0x808080)},
    };
    for (const Case& c : cases) {
        ui::DataGrid* grid = focus(c.costGrid ? costs() : dwellings());
        // At a ratio of 2 the picture would be twice as large and painted() would read the wrong
        // pixel.
        ASSERT_EQ(grid->viewport()->devicePixelRatio(), 1);
        engine::Dataset& ds = *grid->dataset();
        // Ends any edit still open, so that the browsing cases really start out browsing.
        ds.cancel();
        // Cursor on row 1, column 1: column 0 then shows the row's colour, column 1 the cursor's,
        // and row 0 that of an ordinary row.
        place(grid, 1, 1);
        if (c.edited) ds.edit();
        QCoreApplication::processEvents();
        const std::string what =
            std::string(c.costGrid ? "cost grid, " : "dwelling grid, ") + (c.edited ? "being edited" : "browsing");
        // Compared by name, such as "#0072a8", which makes a failure readable as a colour.
        EXPECT_EQ(painted(grid, 1, 0).name(), c.row.name()) << what;
        EXPECT_EQ(painted(grid, 1, 1).name(), c.focus.name()) << what;
        EXPECT_EQ(painted(grid, 0, 1).name(), QColor(Qt::white).name()) << what << ", another row";
        ds.cancel();
    }
}

TEST_F(GridLookTest, AKeyGoingDownTurnsTheCellEditorYellowAndItStaysSo) {
    ui::DataGrid* grid = focus(dwellings());
    place(grid, rowOf(grid, 2, "Molenweg 3"), 3);
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->cellEditor());
    // Red is neither the white nor the yellow of normal use, so a yellow found afterwards can only
    // have come from the key.
    grid->editor().setColor(Qt::red);
    type("1");
    EXPECT_EQ(grid->editor().color().name(), QColor(Qt::yellow).name());
    // The editor is opened again in another column, where a colour set per cell or per opening
    // would be lost.
    key(Qt::Key_Tab);
    key(Qt::Key_F2);
    EXPECT_EQ(grid->editor().color().name(), QColor(Qt::yellow).name()) << "nothing turns it back to white";
}

// True when a pixel of the colour lies in the columns [left, right) of the band.
bool inked(const QImage& image, int left, int right, int top, int bottom, const QColor& ink) {
    // The columns are cut to the image, the rows are not: top and bottom must lie inside it. The
    // match is exact, so the blended edge pixels of smoothed text do not count as ink.
    for (int x = qMax(0, left); x < qMin(right, image.width()); ++x)
        for (int y = top; y < bottom; ++y)
            if (image.pixelColor(x, y) == ink) return true;
    return false;
}

TEST_F(GridLookTest, CellTextsAndTitlesKeepAnInsetFromBothEdgesThatGrowsWithTheWindow) {
    // The right-aligned category and the description beside it, and the titles above them, at
    // the design size and at twice it.
    for (const QSize client : {QSize(634, 425), QSize(1268, 850)}) {
        shown->window->setClientSize(client.width(), client.height());
        ui::DataGrid* grid = focus(costs());
        // The cursor goes to row 3, so that row 0, measured below, has plain black text on white
        // and not the cursor row's colours.
        place(grid, 3, 1);
        QCoreApplication::processEvents();
        const int inset = ui::cellTextInset(grid->font());
        // 634 / 317 = 2 and 1268 / 317 = 4.
        EXPECT_GE(inset, client.width() / 317) << "2 pixels at the design size, growing with the font";
        const QImage cells = grid->viewport()->grab().toImage();
        const QRect category = grid->visualRect(grid->model()->index(0, 0));
        const QRect description = grid->visualRect(grid->model()->index(0, 1));
        // QRect's bottom() is the last row inside the cell, and the bound is exclusive: a cell of
        // 20 rows from 0 is read up to row 17, clear of the line beneath it.
        const int top = category.top(), bottom = category.bottom() - 1;
        // Both cells must have ink somewhere, or the empty gap checked next would also be found
        // between two blank cells.
        EXPECT_TRUE(inked(cells, category.left(), category.right() + 1, top, bottom, Qt::black)) << client.width();
        EXPECT_TRUE(inked(cells, description.left(), description.right() + 1, top, bottom, Qt::black))
            << client.width();
        // The gap runs from one inset before the category's right edge to one inset past the
        // description's left edge, so text too close on either side is caught.
        EXPECT_FALSE(inked(cells, category.right() + 1 - inset, description.left() + inset, top, bottom, Qt::black))
            << "the category runs into the description at " << client.width();

        auto* header = grid->horizontalHeader();
        const QImage titles = header->grab().toImage();
        // The titles have a font of their own, and with it an inset of their own.
        const int titleInset = ui::cellTextInset(grid->titleFont());
        // Clear of the raised edge's light line at the section's left.
        const int left = header->sectionViewportPosition(1);
        EXPECT_FALSE(inked(titles, left + 2, left + titleInset, 2, header->height() - 2, Qt::white))
            << "the description's title starts at the column's edge at " << client.width();
        EXPECT_TRUE(inked(titles, left, left + header->sectionSize(1), 1, header->height() - 1, Qt::white));
    }
}

}  // namespace
}  // namespace woning::testing
