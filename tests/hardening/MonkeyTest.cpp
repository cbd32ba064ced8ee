// A random user through the real window: GetWoning on a database of several clients, thousands of
// seeded actions over as many calls as the user's closes make, and after every few hundred
// actions and every call the promises that must survive any user: no exception out of the guard
// or the call, a sound file, every row the window shows as posted stored with the values shown, no
// other client touched, totals that agree with the rows and host totals that agree with the
// overview's split, each checked by the test's own SQL and arithmetic.
//
// WONING_MONKEY_SEEDS (e.g. "1,2,3" or "1-50"; default 1-5, read when the tests are listed) and
// WONING_MONKEY_ACTIONS (per seed, default 2000) set the run; a failing seed is named in the
// test's name and in its messages, so the run can be replayed.
#include "Monkey.h"
#include "data/DataModule.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "entry/GetWoning.h"
#include "entry/ModuleLifetime.h"
#include "host/schema/Schema.h"
#include "support/SuiteDatabase.h"
#include "ui/DataGrid.h"
#include "ui/Hoofd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace woning::testing {
namespace {

using engine::Value;
using Row = std::vector<std::string>;
using Rows = std::multiset<Row>;

std::vector<std::uint32_t> monkeySeeds() {
    const char* text = std::getenv("WONING_MONKEY_SEEDS");
    std::string seedList = text && *text ? text : "1-5";
    std::vector<std::uint32_t> seeds;
    std::stringstream parts(seedList);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const auto dash = part.find('-');
        if (dash == std::string::npos) {
            seeds.push_back(static_cast<std::uint32_t>(std::stoul(part)));
            continue;
        }
        const auto first = std::stoul(part.substr(0, dash));
        const auto last = std::stoul(part.substr(dash + 1));
        for (auto s = first; s <= last; ++s) seeds.push_back(static_cast<std::uint32_t>(s));
    }
    return seeds;
}

int monkeyActions() {
    const char* text = std::getenv("WONING_MONKEY_ACTIONS");
    return text && *text ? std::atoi(text) : 2000;
}

constexpr int CheckEvery = 250;

// Amounts as the module holds them: ten-thousandths, exact.
std::int64_t ticks(double value) { return std::llround(value * 10000.0); }

// A stored amount is the expected one to the ten-thousandth; an amount too large for a REAL to
// hold its ten-thousandths (hundreds of billions of euros, which the fields accept) to the
// precision the REAL has.
bool sameAmount(double stored, std::int64_t expectedTicks) {
    if (ticks(stored) == expectedTicks) return true;
    const double expected = static_cast<double>(expectedTicks) / 10000.0;
    return std::fabs(stored - expected) <= 4 * std::numeric_limits<double>::epsilon() * std::fabs(expected);
}

// Wide enough for a percentage times an amount, both in ten-thousandths.
__extension__ typedef __int128 Wide;

// The value as an amount of the module (a signed 64-bit count of ten-thousandths), or none.
std::optional<std::int64_t> inRange(Wide value) {
    if (value < std::numeric_limits<std::int64_t>::min() || value > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// p / 100 * amount, both in ten-thousandths, rounded to ten-thousandths with halves to even.
Wide share(Wide percent, Wide amount) {
    const Wide product = percent * amount;
    const Wide divisor = 1000000;
    Wide quotient = product / divisor;
    Wide rest = product % divisor;
    if (rest < 0) {
        rest += divisor;
        quotient -= 1;
    }
    if (rest * 2 > divisor || (rest * 2 == divisor && (quotient % 2 != 0))) quotient += 1;
    return quotient;
}

// Down to the whole euro at or below, in ten-thousandths.
Wide wholeEurosDown(Wide amount) {
    Wide euros = amount / 10000;
    if (amount % 10000 != 0 && amount < 0) euros -= 1;
    return euros * 10000;
}

struct GridTable {
    entry::HoofdGrid grid;
    const char* table;
    engine::Dataset data::TDataModule1::*dataset;
};

constexpr GridTable gridTables[] = {
    {entry::HoofdGrid::Inkomsten, "Woning", &data::TDataModule1::Tbl_WoningInkomsten},
    {entry::HoofdGrid::AftrekPosten, "Woningaftr", &data::TDataModule1::Tbl_Woningaftr},
};

const char* clientTables[] = {"Belplichtige", "Woning",    "Woningaftr", "Woningalg",
                              "TotWoning",    "B_Totalen", "P_Totalen"};

class MonkeyTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
    MonkeyTest() {
        host::seedDemoClients(*db.database());
        host::seedBulkClients(*db.database(), 12, 2, 3);
        client = 1 + static_cast<int>(GetParam() % 3);
        othersBefore = otherClients();
    }

    std::string seedText() const { return "seed " + std::to_string(GetParam()); }

    // Every row of every other client, and the country codes, as text.
    std::string otherClients() const {
        std::string all;
        auto st = db.database()->prepare(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'Belplichtige!_Zoek%' ESCAPE '!' "
            "ORDER BY name");
        std::vector<std::string> tables;
        while (st.step()) tables.push_back(std::get<std::string>(st.column(0)));
        for (const std::string& table : tables) {
            const bool perClient =
                std::find(std::begin(clientTables), std::end(clientTables), table) != std::end(clientTables);
            auto rows = db.database()->prepare("SELECT * FROM \"" + table + "\"" + (perClient ? " WHERE ID <> ?" : "") +
                                               " ORDER BY rowid");
            if (perClient) rows.bind(1, Value(std::int64_t{client}));
            all += table + "\n";
            while (rows.step()) {
                for (int c = 0; c < rows.columnCount(); ++c) {
                    const Value v = rows.column(c);
                    if (const auto* i = std::get_if<std::int64_t>(&v))
                        all += std::to_string(*i);
                    else if (const auto* d = std::get_if<double>(&v))
                        all += std::to_string(*d);
                    else if (const auto* s = std::get_if<std::string>(&v))
                        all += *s;
                    all += '|';
                }
                all += '\n';
            }
        }
        return all;
    }

    // The client's stored rows of a grid's table, as the grid's fields show them.
    Rows fileRows(const GridTable& table, engine::Dataset& dataset, const std::vector<std::string>& columns) const {
        std::string list;
        for (const auto& column : columns) list += (list.empty() ? "\"" : ", \"") + column + "\"";
        auto st = db.database()->prepare("SELECT " + list + " FROM \"" + table.table + "\" WHERE ID = ?");
        st.bind(1, Value(std::int64_t{client}));
        Rows rows;
        while (st.step()) {
            Row row;
            for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
                const engine::Field& field = dataset.fieldByName(columns[static_cast<std::size_t>(c)]);
                Value value = st.column(c);
                try {
                    value = engine::coerceToKind(value, field.kind());
                } catch (const std::exception&) {
                }
                row.push_back(field.displayTextOf(value));
            }
            rows.insert(row);
        }
        return rows;
    }

    // The stored columns a grid shows.
    static std::vector<std::string> storedColumns(ui::TFrm_Hoofd& window, const GridTable& table,
                                                  engine::Dataset& dataset) {
        std::vector<std::string> columns;
        for (const std::string& name : window.gridColumnFields(table.grid))
            if (!name.empty() && !dataset.fieldByName(name).calculated()) columns.push_back(name);
        return columns;
    }

    // The rows each grid shows outside an edit: posted rows, by what the window shows.
    static Rows postedRows(ui::TFrm_Hoofd& window, const GridTable& table, engine::Dataset& dataset) {
        const std::vector<std::string> columns = storedColumns(window, table, dataset);
        Rows shown;
        const int editing = dataset.isEditing() ? dataset.currentRow() : -1;
        const int count = dataset.recordCount();
        for (int row = 0; row < count; ++row) {
            if (row == editing) continue;
            Row texts;
            for (const auto& column : columns) {
                const engine::Field& field = dataset.fieldByName(column);
                texts.push_back(field.displayTextOf(dataset.valueAt(row, field)));
            }
            shown.insert(texts);
        }
        return shown;
    }

    void notePosted(ui::TFrm_Hoofd& window) {
        data::TDataModule1* dm = entry::keptDataModule();
        if (!dm) return;
        for (const GridTable& table : gridTables) {
            engine::Dataset& dataset = dm->*table.dataset;
            if (dataset.isOpen()) lastPosted[table.table] = postedRows(window, table, dataset);
        }
    }

    void checkpoint(ui::TFrm_Hoofd& window, Monkey& monkey) {
        SCOPED_TRACE(seedText() + ", after action " + std::to_string(monkey.actionsDone()) + ": " +
                     monkey.recentActions());
        EXPECT_EQ(db.queryText("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(otherClients(), othersBefore) << "a row of another client changed";
        data::TDataModule1* dm = entry::keptDataModule();
        ASSERT_NE(dm, nullptr);
        for (const GridTable& table : gridTables) {
            engine::Dataset& dataset = dm->*table.dataset;
            if (!dataset.isOpen()) continue;
            // Each row the grid shows outside an edit is a posted row: stored, with the values shown.
            const Rows shown = postedRows(window, table, dataset);
            Rows left = fileRows(table, dataset, storedColumns(window, table, dataset));
            std::size_t missing = 0;
            for (const Row& row : shown) {
                auto it = left.find(row);
                if (it == left.end()) {
                    ++missing;
                    continue;
                }
                left.erase(it);
            }
            EXPECT_EQ(missing, 0u) << table.table << ": rows shown as posted are not stored so";
            // An edited row is stored with its old values until it is posted; nothing else is.
            EXPECT_LE(left.size(), dataset.state() == engine::DatasetState::Edit ? 1u : 0u)
                << table.table << ": stored rows the window does not show";
            lastPosted[table.table] = shown;
        }
        if (HasFailure()) stop = true;
    }

    // After a call: what the last checkpoint saw as posted is still stored.
    void checkPostedSurvived() {
        data::TDataModule1* dm = entry::keptDataModule();
        auto* window = dynamic_cast<ui::TFrm_Hoofd*>(entry::keptWindow());
        if (!dm || !window) return;
        for (const GridTable& table : gridTables) {
            auto seen = lastPosted.find(table.table);
            if (seen == lastPosted.end()) continue;
            engine::Dataset& dataset = dm->*table.dataset;
            Rows stored = fileRows(table, dataset, storedColumns(*window, table, dataset));
            for (const Row& row : seen->second) {
                auto it = stored.find(row);
                EXPECT_NE(it, stored.end()) << table.table << ": a row shown as posted before the close is gone";
                if (it != stored.end()) stored.erase(it);
            }
        }
        lastPosted.clear();
    }

    // The client's dwelling and cost rows as stored, with their storage classes, for a message.
    std::string clientRows() const {
        std::string text;
        for (const char* table : {"Woning", "Woningaftr"}) {
            auto st = db.database()->prepare(std::string("SELECT * FROM ") + table + " WHERE ID = ?");
            st.bind(1, Value(std::int64_t{client}));
            while (st.step()) {
                text += table;
                for (int c = 0; c < st.columnCount(); ++c) {
                    const Value v = st.column(c);
                    text += " " + st.columnName(c) + "=";
                    if (const auto* i = std::get_if<std::int64_t>(&v))
                        text += std::to_string(*i) + "i";
                    else if (const auto* d = std::get_if<double>(&v))
                        text += std::to_string(*d) + "r";
                    else if (const auto* str = std::get_if<std::string>(&v))
                        text += "'" + *str + "'";
                    else
                        text += "null";
                }
                text += "\n";
            }
        }
        return text;
    }

    double stored(const std::string& sql) const {
        const Value v = db.queryValue(sql, {Value(std::int64_t{client})});
        if (const auto* d = std::get_if<double>(&v)) return *d;
        if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        return 0;
    }

    // The stored figures the call may change: the category sums and the host totals.
    using Figures = std::map<std::string, double>;
    Figures figures() const {
        Figures out;
        for (const char* column : {"WONINGFF_CAT1", "WONINGFF_CAT2", "WOZ_CAT2", "WONINGSALDO_CAT1", "WONINGSALDO_CAT2",
                                   "WONINGKOSTEN_CAT1", "WONINGKOSTEN_CAT2", "WONINGSALDO", "KOSTEN", "KAPITAALVERZ"})
            out[std::string("TotWoning.") + column] = amount("TotWoning", column);
        for (const char* table : {"B_Totalen", "P_Totalen"})
            for (const char* column : {"WONING", "Aftrek_EWschuld"})
                out[std::string(table) + "." + column] = amount(table, column);
        return out;
    }

    double amount(const std::string& table, const std::string& column) const {
        return stored("SELECT COALESCE((SELECT " + column + " FROM " + table + " WHERE ID = ?), 0)");
    }

    // After a call: the totals record holds the sums of the client's rows per category (by SQL),
    // and the host totals the overview's split of them (by the test's own arithmetic). A figure
    // the module could not form (a sum or share out of range; a failed run) may instead stay as it
    // was before the call, but only when the user was told.
    void checkTotals(const Figures& before, bool errorShown) {
        const auto check = [&](const std::string& key, std::optional<std::int64_t> expected) {
            const double now = amount(key.substr(0, key.find('.')), key.substr(key.find('.') + 1));
            if (expected && sameAmount(now, *expected)) return;
            const bool kept = now == before.at(key);
            EXPECT_TRUE(kept && errorShown) << key << " is " << now << ", not "
                                            << (expected ? std::to_string(*expected / 10000) : std::string("formable"))
                                            << (kept ? " (kept from before, without a message)" : "") << "\n"
                                            << clientRows();
        };
        struct Sum {
            const char* total;
            const char* rows;
        } sums[] = {
            {"WONINGFF_CAT1", "SELECT TOTAL(FORFAIT) FROM Woning WHERE ID = ? AND CAT = 1"},
            {"WONINGFF_CAT2", "SELECT TOTAL(FORFAIT) FROM Woning WHERE ID = ? AND CAT = 2"},
            {"WOZ_CAT2", "SELECT TOTAL(WOZ) FROM Woning WHERE ID = ? AND CAT = 2"},
            {"WONINGSALDO_CAT1", "SELECT TOTAL(SALDO) FROM Woningaftr WHERE ID = ? AND CAT = 1"},
            {"WONINGSALDO_CAT2", "SELECT TOTAL(SALDO) FROM Woningaftr WHERE ID = ? AND CAT = 2"},
            {"WONINGKOSTEN_CAT1", "SELECT TOTAL(KOSTEN) FROM Woningaftr WHERE ID = ? AND CAT IN (1, 3, 4)"},
            {"WONINGKOSTEN_CAT2", "SELECT TOTAL(KOSTEN) FROM Woningaftr WHERE ID = ? AND CAT = 2"},
            {"WONINGSALDO", "SELECT TOTAL(SALDO) FROM Woningaftr WHERE ID = ? AND CAT = 4"},
            {"KOSTEN", "SELECT TOTAL(KOSTEN) FROM Woningaftr WHERE ID = ? AND CAT = 3"},
            {"KAPITAALVERZ", "SELECT TOTAL(KOSTEN) FROM Woningaftr WHERE ID = ? AND CAT = 4"},
        };
        for (const Sum& s : sums) check(std::string("TotWoning.") + s.total, inRange(Wide(ticks(stored(s.rows)))));

        // The overview's split, by the rules of the overview, from the stored figures.
        const auto field = [this](const char* table, const char* column) { return Wide(ticks(amount(table, column))); };
        const Wide ff = field("TotWoning", "WONINGFF_CAT1") + field("TotWoning", "WONINGFF_CAT2");
        const Wide costs = field("TotWoning", "WONINGKOSTEN_CAT1") + field("TotWoning", "WONINGKOSTEN_CAT2");
        const Wide balance = ff + field("Woningalg", "KAPITAALVERZ") + field("Woningalg", "VERHUUR") - costs;
        const Wide declarantPercent = field("Woningalg", "AANDEELBELPL");
        const Wide partnerPercent = field("Woningalg", "AANDEELPARTNER");
        const Wide declarant = wholeEurosDown(share(declarantPercent, balance));
        Wide partner = wholeEurosDown(share(partnerPercent, balance));
        const auto magnitude = [](Wide v) { return v < 0 ? -v : v; };
        if (magnitude(declarant + partner) > magnitude(balance)) partner = balance - declarant;
        const auto deduction = [&](Wide percent) {
            const Wide d = share(percent, ff - costs);
            return d >= 0 ? d / 10000 * 10000 : Wide(0);
        };
        // Every figure the module forms must fit its amounts; one that does not cannot be written.
        const bool formable =
            inRange(ff) && inRange(costs) && inRange(balance) && inRange(declarant) && inRange(partner);
        const auto expect = [&](Wide value) { return formable ? inRange(value) : std::nullopt; };
        check("B_Totalen.WONING", expect(declarant));
        check("P_Totalen.WONING", expect(partner));
        check("B_Totalen.Aftrek_EWschuld", expect(deduction(declarantPercent)));
        check("P_Totalen.Aftrek_EWschuld", expect(deduction(partnerPercent)));
    }

    SuiteDatabase db;
    int client = 0;
    std::string othersBefore;
    std::map<std::string, Rows> lastPosted;
    bool stop = false;
};

TEST_P(MonkeyTest, ARandomUserNeverBreaksAPromise) {
    const int budget = monkeyActions();
    Monkey monkey(GetParam(), budget, CheckEvery);
    // Opening the window is an action too: it may have written the totals record and the share.
    monkey.onWindow = [this, &monkey](ui::TFrm_Hoofd& window) { checkpoint(window, monkey); };
    monkey.onCheckpoint = [this, &monkey](ui::TFrm_Hoofd& window) { checkpoint(window, monkey); };
    monkey.afterAction = [this](ui::TFrm_Hoofd& window) { notePosted(window); };

    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    const int maxCalls = budget / 5 + 10;
    bool last = false;
    while (!last && calls < maxCalls) {
        last = monkey.budgetSpent() || stop;
        if (stop) break;
        monkey.startCall();
        monkey.dialogs().shown.clear();
        const Figures before = figures();
        const HostRect rect{0, 0, 0, 0};
        ::testing::internal::CaptureStderr();
        const int result = GetWoning(1 + calls % 2, client, nullptr, &rect, 0);
        const std::string logged = ::testing::internal::GetCapturedStderr();
        ++calls;
        std::string messages;
        for (const std::string& text : monkey.dialogs().shown) messages += "\n  [" + text + "]";
        SCOPED_TRACE(seedText() + ", call " + std::to_string(calls) + " ending at action " +
                     std::to_string(monkey.actionsDone()) + ": " + monkey.recentActions() + "; messages:" + messages);
        EXPECT_EQ(result, 2);
        EXPECT_EQ(logged.find("GetWoning:"), std::string::npos) << "an error reached the host: " << logged;
        EXPECT_FALSE(monkey.stuck()) << "the window refused every close";
        EXPECT_EQ(db.queryText("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(otherClients(), othersBefore) << "a row of another client changed";
        checkPostedSurvived();
        bool errorShown = false;
        for (const std::string& text : monkey.dialogs().shown)
            errorShown |= text.rfind("Fout", 0) == 0 || text.rfind("Probleem", 0) == 0;
        checkTotals(before, errorShown);
        if (HasFailure()) break;
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    RecordProperty("actions", monkey.actionsDone());
    RecordProperty("calls", calls);
    RecordProperty("actions_per_second", std::to_string(seconds > 0 ? monkey.actionsDone() / seconds : 0.0));
    RecordProperty("questions_answered", monkey.dialogs().questions);
    RecordProperty("shell_calls", static_cast<int>(monkey.platform().calls.size()));
    EXPECT_TRUE(monkey.budgetSpent()) << seedText() << ": only " << monkey.actionsDone() << " actions in " << calls
                                      << " calls";
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyTest, ::testing::ValuesIn(monkeySeeds()),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace woning::testing
