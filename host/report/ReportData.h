#pragma once

#include "calc/BorrowingRule.h"
#include "calc/OverviewFigures.h"
#include "engine/Currency.h"
#include "engine/Date.h"
#include "host/ClientList.h"
#include "host/recalc/RecalcFigures.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace woning::engine {
class Database;
}

namespace woning::host {

// One dwelling row as stored; category is CAT read as a whole number (empty: 0).
struct ReportDwelling {
    int category = 0;
    std::string description;
    engine::Currency woz;
    engine::Currency percGerecht;
    std::optional<engine::Date> van;
    std::optional<engine::Date> tot;
    engine::Currency forfait;
};

// One interest or cost line as stored.
struct ReportCostLine {
    int category = 0;
    std::string description;
    engine::Currency saldo;
    engine::Currency kosten;
};

// The borrowing rule of the client's general record: its twelve inputs, what the rule gives for
// them, and the three results as the module last stored them (a reserve typed by the user stays
// stored until an input changes, so stored and computed may differ).
struct ReportBorrowing {
    calc::BorrowingInputs inputs;
    calc::BorrowingFigures figures;
    engine::Currency storedReserve;
    engine::Currency storedBox1;
    engine::Currency storedBox3;
};

// The stored totals record's fields of the two totals runs, in the order of totalsRunFields()
// (0 when the record is missing), looked up by field name: one piece per client rather than a
// node per field.
class CategoryTotals {
public:
    CategoryTotals() = default;
    explicit CategoryTotals(std::vector<engine::Currency> values) : values_(std::move(values)) {}
    // Throws std::out_of_range for a name that is no field of the runs.
    engine::Currency at(std::string_view field) const;

private:
    std::vector<engine::Currency> values_;
};

// Everything the overview report of one client shows, read from the stored rows. The overview
// figures come from the stored category totals and the general record through
// calc::overviewFigures, as the module's overview tab shows them. `stale` lists, in Dutch, every
// stored figure that a recalc would change, by recalc's own figures (StoredStanding.h); empty
// when all agree. A missing totals or host totals row reads as zeros, as the module creates it.
struct ReportData {
    ClientRow client;
    int fiscalYear = 0;
    std::vector<ReportDwelling> dwellings;  // in category, start date and entry order
    std::vector<ReportCostLine> costLines;  // in category and entry order
    calc::OverviewInputs overviewInputs;
    calc::OverviewFigures overview;
    CategoryTotals categoryTotals;
    std::optional<ReportBorrowing> borrowing;  // only when any input of the rule is filled
    std::vector<std::string> stale;
    std::vector<StaleKind> staleKinds;  // what stale is about, each kind once, in its order
    // Whether B_Totalen or P_Totalen differ from what the client's rows give (both in stale too).
    bool declarantTotalsStale = false;
    bool partnerTotalsStale = false;
    // The stored reserve when it differs from the rule's: typed over it, kept and named.
    std::optional<engine::Currency> typedReserve;
};

class UnknownClientError : public std::runtime_error {
public:
    explicit UnknownClientError(std::int64_t id)
        : std::runtime_error("klant " + std::to_string(id) + " bestaat niet") {}
};

// The report's data of a client formed from its rows as RecalcRead reads them for the report
// (RecalcRead::Reading::Report), without reading the database; throws as readReportData does.
// Each stored amount and category it reads is left in rows as the amount or whole number it
// read it as (NULL stays NULL), so that the standing formed from the same rows after does not
// convert it again; what rows then give is the same.
ReportData reportData(ClientRows& rows, int fiscalYear);

// Reads the report's data of a client. Stored values are read by the storage contract, so a value
// that breaks it (text in an amount, a date in another form) throws StoredValueError naming the
// table, column and client, and no figure is formed from it. Throws UnknownClientError for a client that is
// not in Belplichtige and EngineError when a table cannot be read. Writes nothing.
ReportData readReportData(engine::Database& db, std::int64_t clientId);

}  // namespace woning::host
