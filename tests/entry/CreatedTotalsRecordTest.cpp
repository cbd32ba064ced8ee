// A client whose rows are stored but who has no totals record yet (a host that created the rows
// itself, a record removed by hand): the record the opening creates holds no sums, so the closing
// must compute them before it hands the client's figures to the host.
#include "FlowFixture.h"

namespace woning::testing {
namespace {

using engine::Value;

TEST_F(FlowFixture, ATotalsRecordCreatedAtOpeningGetsTheSumsOfTheRowsAtClose) {
    const int client = db.addClient("Jansen", "Pietersen", true);
    const Value key(std::int64_t{client});
    db.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 60, 40)", {key});
    db.exec(
        "INSERT INTO Woning (ID, CAT, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
        "VALUES (?, 1, 300000, 100, '2013-01-01', '2013-12-31', 1800)",
        {key});
    db.exec("INSERT INTO Woningaftr (ID, CAT, SALDO, KOSTEN) VALUES (?, 1, 200000, 9000)", {key});

    openFor(client);
    ASSERT_EQ(db.queryInt("SELECT COUNT(*) FROM TotWoning WHERE ID = ?", {key}), 1);
    view.closeWindow();

    EXPECT_TRUE(closed);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONINGFF_CAT1 FROM TotWoning WHERE ID = ?", {key}), 1800);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONINGKOSTEN_CAT1 FROM TotWoning WHERE ID = ?", {key}), 9000);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONINGSALDO_CAT1 FROM TotWoning WHERE ID = ?", {key}), 200000);
    // 60 % of 1,800 - 9,000 = -4,320; the partner's 40 % is -2,880.
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONING FROM B_Totalen WHERE ID = ?", {key}), -4320);
    EXPECT_DOUBLE_EQ(db.queryDouble("SELECT WONING FROM P_Totalen WHERE ID = ?", {key}), -2880);
}

}  // namespace
}  // namespace woning::testing
