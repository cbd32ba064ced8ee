// The key filters the grids and edits apply to a typed character before a control takes it.
#include "HoofdFixture.h"
#include "ui/DataGrid.h"
#include "ui/KeyFilters.h"

#include <QLineEdit>
#include <QLocale>

namespace woning::testing {
namespace {

// Calls the key filters directly, without simulated key events. A filter receives the character by
// reference and leaves it, replaces it or sets it to 0 to discard it. The whole number filter
// looks at the character alone, while the initial capital filter also needs the widget, since it
// reads the caret of a grid's cell editor.
TEST(KeyFiltersTest, TheWholeNumberFilterPassesDigitsSignsAndBackspaceOnly) {
    const std::u16string passes = u"0123456789-%'\b";
    const std::u16string discarded = u"eE,.+ a\r\t";
    for (char16_t c : passes) {
        QChar key(c);
        ui::wholeNumberKeyFilter(key);
        EXPECT_EQ(key.unicode(), c) << "code " << int(c);
    }
    for (char16_t c : discarded) {
        QChar key(c);
        ui::wholeNumberKeyFilter(key);
        EXPECT_EQ(key.unicode(), 0) << "code " << int(c);
    }
}

TEST(KeyFiltersTest, TheInitialCapitalFilterLooksAtTheGridsEditorCaret) {
    ui::DataGrid grid;
    QWidget plain;
    QChar key(u'a');
    ui::initialCapitalKeyFilter(&grid, key);
    EXPECT_EQ(key, u'a') << "no cell editor yet";
    ui::initialCapitalKeyFilter(&plain, key);
    EXPECT_EQ(key, u'a') << "no grid";

    // Opened by hand, as no dataset or key press is involved here. Until then the grid has no
    // editor to read a caret from.
    grid.editor().open(nullptr, grid.font(), QRect(0, 0, 50, 20), Qt::AlignLeft);
    QLineEdit* editor = grid.cellEditor();
    editor->setText("laan");
    struct Case {
        int caret;
        bool selectAll;
        char16_t typed;
        char16_t becomes;
    };
    // With everything selected the typed character replaces the text and becomes its first, so it
    // is capitalised although the caret is at 4. A digit has no capital and stays.
    const Case cases[] = {
        {0, false, u'a', u'A'},           {4, true, u'b', u'B'},  {2, false, u'c', u'c'},
        {0, false, u'\u00e9', u'\u00c9'}, {0, false, u'1', u'1'},
    };
    for (const Case& c : cases) {
        // Setting the caret also clears the selection left by an earlier case, so it comes before
        // selectAll.
        editor->setCursorPosition(c.caret);
        if (c.selectAll) editor->selectAll();
        QChar k(c.typed);
        ui::initialCapitalKeyFilter(&grid, k);
        EXPECT_EQ(k.unicode(), c.becomes) << "caret " << c.caret << " typed " << int(c.typed);
    }
    // The locale decides: in Turkish a dotted capital I.
    QLocale::setDefault(QLocale(QLocale::Turkish));
    editor->setCursorPosition(0);
    QChar i(u'i');
    ui::initialCapitalKeyFilter(&grid, i);
    // The default locale is shared by the whole process, so it is put back before the result is
    // checked.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(i.unicode(), u'\u0130');
}

}  // namespace
}  // namespace woning::testing
