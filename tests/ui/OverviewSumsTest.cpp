// The overview shows the category sums of the totals record; the sum-line edit of the ground lease
// takes the focus and the caret like any data edit, yet what the user types there never becomes
// the stored sum: the sums are the rows' sums, and the host gets its figures from them.
#include "HoofdFixture.h"
#include "ui/PageControl.h"

#include <QLineEdit>

namespace woning::testing {
namespace {

using engine::Value;

TEST(OverviewSumsTest, TypingIntoTheGroundLeaseSumNeverStoresIt) {
    SuiteDatabase db;
    const int client = db.addClient("Jansen, J.P.");
    const Value key(std::int64_t{client});
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL) VALUES (?, 100)", {key});
    db.exec("INSERT INTO Woningaftr (ID, CAT, KOSTEN) VALUES (?, 2, 350)", {key});
    db.exec("INSERT INTO TotWoning (ID, WONINGKOSTEN_CAT2) VALUES (?, 350)", {key});
    {
        ShownHoofd shown(client);
        ASSERT_TRUE(shown.active);
        shown.window->PageControl1->setCurrentIndex(3);
        auto* sum = shown.control<QLineEdit>("DBLineEdit2");
        ASSERT_NE(sum, nullptr);
        sum->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(sum, "9");
        QTest::keyClick(sum, Qt::Key_Delete);
        EXPECT_FALSE(shown.dataModule->Tbl_Totalen.isEditing());
        shown.window->close();
        QCoreApplication::processEvents();
    }
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONINGKOSTEN_CAT2 FROM TotWoning WHERE ID = ?", {key}), 350);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {key}), -350);
}

}  // namespace
}  // namespace woning::testing
