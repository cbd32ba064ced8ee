// A group of clients recalculated in one piece stores what each of its clients recalculated alone
// stores, on both backends; on SQLite a group is read as the range of its IDs, which must leave
// every other client in that range as it is.
#include "RecalcFixture.h"
#include "engine/Database.h"
#include "engine/Transaction.h"
#include "host/recalc/RecalcGroup.h"
#include "host/recalc/RecalcWrites.h"
#include "host/schema/Schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace woning::host {
namespace {

using namespace recalctest;

// A dump without each row's key: a server's identity column moves on with every insert, rolled
// back or not, so the rows the two runs create have other keys there.
std::string withoutRowKeys(const std::string& dump) {
    std::string out;
    for (std::size_t at = 0; at < dump.size();) {
        const std::size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end - at);
        const std::size_t bar = line.find('|');
        out += (bar == std::string::npos ? line : line.substr(bar + 1)) + "\n";
        at = end == std::string::npos ? dump.size() : end + 1;
    }
    return out;
}

TEST_P(RecalcOnBackends, AGroupStoresWhatEachOfItsClientsAloneStores) {
    // Every kind of client a group meets: stale figures in every table, no rows at all, figures
    // already current, fractions, and a client inside the group's range that it was not given.
    const int stale = client("Verouderd");
    oldRuleDwelling(stale);
    dwelling(stale, "monument", 2, real(300'000), real(50), empty, empty, empty);
    for (double cat : {1, 2, 3, 4, 5}) cost(stale, cat, 10'000 * cat, 100 * cat);
    suite.exec(
        "INSERT INTO Woningalg (ID, KAPITAALVERZ, VERHUUR, AANDEELBELPL, AANDEELPARTNER, EW_RESERVE_EINDJAAR, "
        "AANKOOPPRIJS_EW_NIEUW, EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW) VALUES (?, 1000, 500, 60, 40, 12345, 300000, "
        "250000, 100)",
        {whole(stale)});
    suite.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld, LOON) VALUES (?, 1, 2, 40000)", {whole(stale)});
    const int bare = client("Zonder rijen");
    const int current = client("Bijgewerkt");
    oldRuleDwelling(current);
    cost(current, 1, 50'000, 2'000);
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 100, 0)", {whole(current)});
    ASSERT_EQ(recalc({current}).exitCode, ExitOk);
    const int between = client("Niet gevraagd");
    oldRuleDwelling(between);
    const int fractions = client("Fracties");
    dwelling(fractions, "fractie", 2, real(250'000.75), real(33.3333), text("2013-02-01"), text("2013-09-30"), empty);
    cost(fractions, 2, 1'234.5678, 99.99);
    suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 33.3333, 66.6667)",
               {whole(fractions)});
    suite.exec("INSERT INTO P_Totalen (ID, WONING, LOON) VALUES (?, 5, 20000)", {whole(fractions)});
    // Out of order, as a typed list may be.
    std::vector<std::int64_t> group{fractions, stale, current, bare};
    // More clients than the group holds the rows of at once, and more rows of one kind than a
    // statement of SQLite's writes takes, each with figures of its own: every client must be read
    // once and every row written with its own key's amounts.
    for (std::size_t i = 0; i < std::max(GroupRecalc::ClientsInHand, RowWrites::SqliteRowsPerStatement) + 3; ++i) {
        const int many = client("Een van velen");
        dwelling(many, "oud", 1, real(100'000 + 1'000 * static_cast<double>(i)), real(100), empty, empty, real(1));
        suite.exec("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, 70, 30)", {whole(many)});
        group.push_back(many);
    }

    engine::Database& db = *suite.database();
    const std::string before = dumpAll();
    const std::string betweenBefore = dump(db, "ID = ?", between);
    // What the database holds after the body, rolled back after.
    const auto storedAfter = [&](auto&& body) {
        engine::Transaction transaction(db);
        body();
        EXPECT_EQ(dump(db, "ID = ?", between), betweenBefore);
        return withoutRowKeys(dumpAll());
    };
    const std::string asGroup = storedAfter([&] {
        EXPECT_TRUE(GroupRecalc(db).recalc(group).empty());
    });
    const std::string alone = storedAfter([&] {
        GroupRecalc each(db);
        for (std::int64_t id : group) EXPECT_TRUE(each.recalc(std::span(&id, 1)).empty()) << id;
    });
    EXPECT_NE(asGroup, withoutRowKeys(before));
    EXPECT_EQ(asGroup, alone);
    EXPECT_EQ(dumpAll(), before);
}

// Stale figures in rows throughout their tables are each written back to their own row: on a
// server the group writes dwellings and general records by where it read them, which for rows
// past a table's first page must still name that row and no other.
TEST_P(RecalcOnBackends, EveryStaleRowThroughoutItsTableGetsItsOwnFigureBack) {
    seedBulkClients(*suite.database(), 200, 5, 2);
    // Filled once, so that every record holds the rule's figures rather than an empty page.
    suite.exec("UPDATE Woningalg SET BOX1_SCHULD = 1");
    ASSERT_EQ(recalc({}).exitCode, ExitOk);
    const std::string current = dumpAll();
    if (suite.onServer())
        ASSERT_GT(number("SELECT max((ctid::text::point)[0]) FROM Woning WHERE ID > ?", 0), 1) << "all on one page";
    suite.exec("UPDATE Woning SET FORFAIT = FORFAIT + ID");
    suite.exec("UPDATE Woningalg SET BOX1_SCHULD = ID");
    const Output result = recalc({});
    EXPECT_EQ(result.exitCode, ExitOk) << result.err;
    EXPECT_EQ(dumpAll(), current);
}

// A group is read as a range while the range is not mostly other clients' IDs; a list typed with
// IDs far apart is done client by client. The extremes of an ID must not overflow the range.
TEST_F(Recalc, OnlyAGroupWhoseIdsLieCloseTogetherIsReadAsARange) {
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t greatest = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::vector<std::int64_t> ids;
        bool asOne;
    } cases[] = {
        {{7}, true},
        {{1, 2, 3, 5, 8}, true},
        {{1000, 1}, false},
        {{1, 60}, true},
        {{least, greatest}, false},
        {{greatest, greatest - 3}, true},
        {{least + 1, least}, true},
    };
    GroupRecalc group(*suite.database());
    for (const auto& c : cases) {
        std::string ids;
        for (std::int64_t id : c.ids) ids += std::to_string(id) + " ";
        EXPECT_EQ(group.readsAsOne(c.ids), c.asOne) << ids;
    }
}

// A server row's place as the server writes it, which a group's writes find the row by: the
// greatest block and offset a tid holds, and text that is no tid (which would write another row).
TEST(RowPlace, IsTheBlockAndOffsetOfAServersTidAndNothingElse) {
    const struct {
        const char* text;
        std::optional<std::int64_t> place;
    } cases[] = {
        {"(0,1)", 1},
        {"(1,0)", 65'536},
        {"(12284,8)", 12'284LL * 65'536 + 8},
        {"(4294967295,65535)", 4'294'967'295LL * 65'536 + 65'535},
        {"(4294967296,1)", std::nullopt},
        {"(1,65536)", std::nullopt},
        {"(1,2", std::nullopt},
        {"1,2)", std::nullopt},
        {"(,2)", std::nullopt},
        {"(1,)", std::nullopt},
        {"(-1,2)", std::nullopt},
        {"(1 ,2)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rowPlace(c.text), c.place) << c.text;
}

}  // namespace
}  // namespace woning::host
