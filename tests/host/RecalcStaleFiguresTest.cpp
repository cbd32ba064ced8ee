// zurv-host recalc leaves a figure alone only when it already holds exactly what its rows give:
// one stored figure off by itself, even by cents, is rewritten. The figures expected are worked
// out by hand below, not formed by recalc's own code.
#include "RecalcFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace woning::host {
namespace {

using namespace recalctest;

// One dwelling of 1,040,000 for the whole year at 100 % (the 0.60 % bracket: 6,240), one loan of
// 100,000 with 2,000 interest, temporary letting of 500, shares 60 / 40, and the borrowing rule
// of a move to a dearer home (sold for 300,000 less 5,000 costs and a debt of 200,000; bought for
// 350,000 plus 15,000 costs with a new debt of 330,000, 2,000 repaid).
//   balance 6,240 + 500 - 2,000 = 4,740: declarant 60 % = 2,844, partner 40 % = 1,896;
//   deduction base 6,240 - 2,000 = 4,240: declarant 2,544, partner 1,696;
//   surplus 95,000, acquisition 365,000, new debt 330,000, 35,000 paid without new debt:
//   reserve 60,000, box 1 debt 270,000, box 3 debt 60,000, reserve at year end 58,000.
struct Figure {
    const char* table;
    const char* column;
    double value;
};
const Figure SettledFigures[] = {
    {"Woning", "FORFAIT", 6'240},
    {"TotWoning", "WONINGFF_CAT1", 6'240},
    {"TotWoning", "WONINGFF_CAT2", 0},
    {"TotWoning", "WOZ_CAT2", 0},
    {"TotWoning", "WONINGSALDO_CAT1", 100'000},
    {"TotWoning", "WONINGSALDO_CAT2", 0},
    {"TotWoning", "WONINGKOSTEN_CAT1", 2'000},
    {"TotWoning", "WONINGKOSTEN_CAT2", 0},
    {"TotWoning", "WONINGSALDO", 0},
    {"TotWoning", "KOSTEN", 0},
    {"TotWoning", "KAPITAALVERZ", 0},
    {"Woningalg", "EW_RESERVE_EINDJAAR", 58'000},
    {"Woningalg", "BOX1_SCHULD", 270'000},
    {"Woningalg", "BOX3_SCHULD", 60'000},
    {"B_Totalen", "WONING", 2'844},
    {"B_Totalen", "Aftrek_EWschuld", 2'544},
    {"P_Totalen", "WONING", 1'896},
    {"P_Totalen", "Aftrek_EWschuld", 1'696},
};

struct RecalcStaleFigures : RecalcOnBackends {
    // A client whose every stored figure is what its rows give, as a close of the module leaves it.
    int settledClient(const char* name) {
        const int id = client(name);
        dwelling(id, "Lindelaan 3", 1, real(1'040'000), real(100), text("2013-01-01"), text("2013-12-31"),
                 real(6'240));
        cost(id, 1, 100'000, 2'000);
        suite.exec(
            "INSERT INTO Woningalg (ID, VERHUUR, AANDEELBELPL, AANDEELPARTNER, OPBRENGST_EW_OUD, "
            "VERKOOPKOSTEN_EW_OUD, EW_SCHULD_OUD, AANDEEL_EW_OUD, AANKOOPPRIJS_EW_NIEUW, AANKOOPKOSTEN_EW_NIEUW, "
            "EW_SCHULD_NIEUW, AFLOS_EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW, EW_RESERVE_EINDJAAR, BOX1_SCHULD, "
            "BOX3_SCHULD) VALUES (?, 500, 60, 40, 300000, 5000, 200000, 100, 350000, 15000, 330000, 2000, 100, "
            "58000, 270000, 60000)",
            {whole(id)});
        suite.exec(
            "INSERT INTO TotWoning (ID, WONINGFF_CAT1, WONINGFF_CAT2, WOZ_CAT2, WONINGSALDO_CAT1, WONINGSALDO_CAT2, "
            "WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2, WONINGSALDO, KOSTEN, KAPITAALVERZ) "
            "VALUES (?, 6240, 0, 0, 100000, 0, 2000, 0, 0, 0, 0)",
            {whole(id)});
        suite.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 2844, 2544)", {whole(id)});
        suite.exec("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 1896, 1696)", {whole(id)});
        return id;
    }
    double stored(const Figure& figure, int id) {
        return number((std::string("SELECT ") + figure.column + " FROM " + figure.table + " WHERE ID = ?").c_str(), id);
    }
};

TEST_P(RecalcStaleFigures, AFigureOffByItselfIsRewrittenEvenWhenOffByCents) {
    const struct {
        const char* name;
        const char* table;  // nullptr: every figure as its rows give it
        const char* column;
        double stale;
        // Kept as stored: a reserve may be typed over the rule's and stays until an input changes.
        bool kept = false;
    } cases[] = {
        {"alles al juist", nullptr, nullptr, 0},
        {"forfait 40 cent te hoog", "Woning", "FORFAIT", 6'240.40},
        {"forfait 40 cent te laag", "Woning", "FORFAIT", 6'239.60},
        {"forfaittotaal 40 cent te hoog", "TotWoning", "WONINGFF_CAT1", 6'240.40},
        {"schuld 40 cent te laag", "TotWoning", "WONINGSALDO_CAT1", 99'999.60},
        {"kostentotaal 40 cent te hoog", "TotWoning", "WONINGKOSTEN_CAT1", 2'000.40},
        {"saldo belastingplichtige 40 cent te hoog", "B_Totalen", "WONING", 2'844.40},
        {"aftrek belastingplichtige 40 cent te laag", "B_Totalen", "Aftrek_EWschuld", 2'543.60},
        {"saldo partner 40 cent te hoog", "P_Totalen", "WONING", 1'896.40},
        {"aftrek partner 40 cent te hoog", "P_Totalen", "Aftrek_EWschuld", 1'696.40},
        {"reserve 40 cent anders blijft", "Woningalg", "EW_RESERVE_EINDJAAR", 58'000.40, true},
        {"box 1 schuld 40 cent te hoog", "Woningalg", "BOX1_SCHULD", 270'000.40},
        {"box 3 schuld alleen fout", "Woningalg", "BOX3_SCHULD", 12'345},
        {"box 3 schuld 40 cent te hoog", "Woningalg", "BOX3_SCHULD", 60'000.40},
    };
    // Once as one group, and once beside a client whose reversed period sends the group client by
    // client: each way must see the stale figure.
    const struct {
        const char* name;
        bool besideAFailingClient;
    } paths[] = {{"in een groep", false}, {"klant voor klant", true}};
    for (const auto& path : paths) {
        std::vector<int> ids;
        for (const auto& c : cases) {
            // A client's name holds 30 characters (the server refuses more).
            const int id = settledClient(std::string(c.name).substr(0, 30).c_str());
            ids.push_back(id);
            if (c.table)
                suite.exec(std::string("UPDATE ") + c.table + " SET " + c.column + " = ? WHERE ID = ?",
                           {real(c.stale), whole(id)});
        }
        std::vector<std::int64_t> run(ids.begin(), ids.end());
        if (path.besideAFailingClient) {
            const int failing = client("omgekeerd");
            dwelling(failing, "Dorpsweg 8", 1, real(300'000), real(100), text("2013-07-01"), text("2013-06-01"), real(0));
            run.insert(run.begin() + 1, failing);
        }

        const Output result = recalc(run);
        EXPECT_EQ(result.exitCode, path.besideAFailingClient ? ExitFailure : ExitOk) << path.name << ": " << result.err;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            for (const Figure& figure : SettledFigures)
                EXPECT_EQ(stored(figure, ids[i]),
                          cases[i].kept && std::string_view(cases[i].column) == figure.column ? cases[i].stale
                                                                                              : figure.value)
                    << path.name << ", " << cases[i].name << ": " << figure.table << "." << figure.column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RecalcStaleFigures,
                         ::testing::Values(testing::Backend::Sqlite, testing::Backend::Postgres), testing::backendName);

}  // namespace
}  // namespace woning::host
