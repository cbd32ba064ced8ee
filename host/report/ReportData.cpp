#include "host/report/ReportData.h"

#include "calc/TotalsStatements.h"
#include "data/Constants.h"
#include "data/RecordRules.h"
#include "data/StoredRows.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/LocalSql.h"
#include "engine/StoredValueCheck.h"
#include "host/HostTotals.h"
#include "host/recalc/RecalcFailure.h"
#include "host/recalc/RecalcFigures.h"
#include "host/recalc/StoredStanding.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string_view>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Value;

// Reads stored values by the storage contract, as the recalculation reads them: an amount is a
// number (INTEGER or REAL) within the currency range, a date the text YYYY-MM-DD, only NULL is
// empty. Anything else is the client's data error, worded as the module's fields word it (table,
// column, client), and no figure is formed from it.
class StoredReader {
public:
    StoredReader(const engine::Statement& statement, std::string_view table, std::int64_t clientId)
        : statement_(statement), table_(table), clientId_(clientId) {}

    Currency money(int column, std::string_view name) const {
        return engine::storedAmount(statement_.column(column), table_, name, clientId_);
    }
    std::optional<engine::Date> date(int column, std::string_view name) const {
        return engine::storedDate(statement_.column(column), table_, name, clientId_);
    }
    std::string text(int column, std::string_view) const {
        const Value value = engine::coerceToKind(statement_.column(column), engine::FieldKind::Text);
        return engine::isNull(value) ? std::string() : std::get<std::string>(value);
    }
    // A category by the contract recalc reads it by: a whole number, none only on a line
    // without amounts (then 0, which no total counts).
    int category(int column, bool lineHasAmounts) const {
        const auto whole = storedCategory(statement_.column(column), table_, clientId_, lineHasAmounts);
        return static_cast<int>(std::min<std::int64_t>(whole.value_or(0), std::numeric_limits<int>::max()));
    }
    bool filled(int column) const { return !engine::isNull(statement_.column(column)); }

private:
    const engine::Statement& statement_;
    std::string_view table_;
    std::int64_t clientId_;
};

void readDwellings(engine::Database& db, std::int64_t clientId, ReportData& data) {
    auto rows = db.prepare(
        "SELECT CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT FROM Woning WHERE ID = ? "
        "ORDER BY CAT, VAN, rowid");
    rows.bind(1, Value(clientId));
    while (rows.step()) {
        const StoredReader row(rows, "Woning", clientId);
        ReportDwelling dwelling{row.category(0, row.filled(2)),  row.text(1, "OMSCHRIJVING"), row.money(2, "WOZ"),
                                row.money(3, "PERC_GERECHT"), row.date(4, "VAN"),          row.date(5, "TOT"),
                                row.money(6, "FORFAIT")};
        // A period that gives no notional rental value is refused as recalc refuses it: no
        // report shows a figure formed from it.
        if (const auto refusal = data::periodRefusal(dwelling.van, dwelling.tot, data.fiscalYear))
            throw engine::StoredValueError(
                "Tabel Woning, cliënt " + std::to_string(clientId) + ": " +
                data::refusedPeriodText(*refusal, dwelling.description, dwelling.van, dwelling.tot, data.fiscalYear));
        data.dwellings.push_back(std::move(dwelling));
    }
}

void readCostLines(engine::Database& db, std::int64_t clientId, ReportData& data) {
    auto rows = db.prepare("SELECT CAT, OMSCHRIJVING, SALDO, KOSTEN FROM Woningaftr WHERE ID = ? ORDER BY CAT, rowid");
    rows.bind(1, Value(clientId));
    while (rows.step()) {
        const StoredReader row(rows, "Woningaftr", clientId);
        data.costLines.push_back(
            {row.category(0, row.filled(2) || row.filled(3)), row.text(1, "OMSCHRIJVING"), row.money(2, "SALDO"),
             row.money(3, "KOSTEN")});
    }
}

// The stored category totals. A missing totals row reads as zeros, as the module creates it;
// whether they are the sums of the rows is the standing's (StoredStanding.h).
std::map<std::string, Currency, std::less<>> readCategoryTotals(engine::Database& db, std::int64_t clientId) {
    std::map<std::string, Currency, std::less<>> totals;
    for (const calc::TotalsRun run : {calc::TotalsRun::Dwelling, calc::TotalsRun::Cost}) {
        for (const calc::TotalsMapping& mapping : calc::totalsMappings(run)) {
            const std::string field(mapping.totalsField);
            Currency stored;
            auto read = db.prepare("SELECT " + field + " FROM TotWoning WHERE ID = ?");
            read.bind(1, Value(clientId));
            if (read.step()) stored = StoredReader(read, "TotWoning", clientId).money(0, field);
            totals[field] = stored;
        }
    }
    return totals;
}

// The twelve inputs of the borrowing rule: the column of the general record and the input it is.
struct BorrowingField {
    std::string_view column;
    Currency calc::BorrowingInputs::*input;
};
constexpr std::array<BorrowingField, 12> BorrowingFields = {{
    {"OPBRENGST_EW_OUD", &calc::BorrowingInputs::OPBRENGST_EW_OUD},
    {"VERKOOPKOSTEN_EW_OUD", &calc::BorrowingInputs::VERKOOPKOSTEN_EW_OUD},
    {"EW_SCHULD_OUD", &calc::BorrowingInputs::EW_SCHULD_OUD},
    {"AANDEEL_EW_OUD", &calc::BorrowingInputs::AANDEEL_EW_OUD},
    {"EWR_VERLEDEN", &calc::BorrowingInputs::EWR_VERLEDEN},
    {"AANKOOPPRIJS_EW_NIEUW", &calc::BorrowingInputs::AANKOOPPRIJS_EW_NIEUW},
    {"AANKOOPKOSTEN_EW_NIEUW", &calc::BorrowingInputs::AANKOOPKOSTEN_EW_NIEUW},
    {"EW_SCHULD_NIEUW", &calc::BorrowingInputs::EW_SCHULD_NIEUW},
    {"KOSTEN_VERB_EW_NIEUW", &calc::BorrowingInputs::KOSTEN_VERB_EW_NIEUW},
    {"SCHULD_VERB_EW_NIEUW", &calc::BorrowingInputs::SCHULD_VERB_EW_NIEUW},
    {"AFLOS_EW_SCHULD_NIEUW", &calc::BorrowingInputs::AFLOS_EW_SCHULD_NIEUW},
    {"AANDEEL_EW_NIEUW", &calc::BorrowingInputs::AANDEEL_EW_NIEUW},
}};

void readGeneralRecord(engine::Database& db, std::int64_t clientId, ReportData& data) {
    std::string columns =
        "KAPITAALVERZ, VERHUUR, AANDEELBELPL, AANDEELPARTNER, EW_RESERVE_EINDJAAR, BOX1_SCHULD, BOX3_SCHULD";
    for (const BorrowingField& field : BorrowingFields) columns += ", " + std::string(field.column);
    {
        // Which of two rows counts would depend on the order they are read in; neither does.
        auto count = db.prepare("SELECT COUNT(*) FROM Woningalg WHERE ID = ?");
        count.bind(1, Value(clientId));
        count.step();
        if (std::get<std::int64_t>(count.column(0)) > 1) throw data::duplicateGeneralRecordError(clientId);
    }
    auto read = db.prepare("SELECT " + columns + " FROM Woningalg WHERE ID = ?");
    read.bind(1, Value(clientId));
    if (!read.step()) return;
    const StoredReader row(read, "Woningalg", clientId);
    data.overviewInputs.KAPITAALVERZ = row.money(0, "KAPITAALVERZ");
    data.overviewInputs.VERHUUR = row.money(1, "VERHUUR");
    data.overviewInputs.AANDEELBELPL = row.money(2, "AANDEELBELPL");
    data.overviewInputs.AANDEELPARTNER = row.money(3, "AANDEELPARTNER");

    ReportBorrowing borrowing;
    bool anyFilled = false;
    for (std::size_t i = 0; i < BorrowingFields.size(); ++i) {
        const Currency value = row.money(static_cast<int>(7 + i), BorrowingFields[i].column);
        borrowing.inputs.*BorrowingFields[i].input = value;
        anyFilled = anyFilled || value != Currency();
    }
    if (!anyFilled) return;
    borrowing.figures = calc::borrowingRule(borrowing.inputs);
    borrowing.storedReserve = row.money(4, "EW_RESERVE_EINDJAAR");
    borrowing.storedBox1 = row.money(5, "BOX1_SCHULD");
    borrowing.storedBox3 = row.money(6, "BOX3_SCHULD");
    data.borrowing = borrowing;
}

// A host total that is no amount is named as the host totals name it, before any figure is
// compared with it.
void requireReadableHostTotals(engine::Database& db, std::int64_t clientId) {
    const HostTotals host = readHostTotals(db, clientId);
    for (const TotalsRow* row : {&host.declarant, &host.partner})
        if (!row->unreadable.empty()) throw engine::StoredValueError(row->unreadable);
}

// The standing of the stored figures, by recalc's own figures. Its failures name the client
// already, as the report's callers do too.
void readStanding(engine::Database& db, std::int64_t clientId, ReportData& data) {
    try {
        StoredStanding standing = storedStanding(db, clientId);
        for (const StaleFigure& figure : standing.stale) {
            data.stale.push_back(figure.text);
            if (std::find(data.staleKinds.begin(), data.staleKinds.end(), figure.kind) == data.staleKinds.end())
                data.staleKinds.push_back(figure.kind);
        }
        data.declarantTotalsStale = standing.declarantStale;
        data.partnerTotalsStale = standing.partnerStale;
        data.typedReserve = standing.typedReserve;
    } catch (const ClientFailure& failure) {
        std::string what = failure.what();
        const std::string prefix = "klant " + std::to_string(clientId) + ": ";
        if (what.rfind(prefix, 0) == 0) what.erase(0, prefix.size());
        throw engine::StoredValueError(what);
    }
}

}  // namespace

ReportData readReportData(engine::Database& db, std::int64_t clientId) {
    ReportData data;
    auto client = findClient(db, clientId);
    if (!client) throw UnknownClientError(clientId);
    data.client = std::move(*client);
    data.fiscalYear = data::rules::fiscalYearNumber(data::FiscalYear);

    // One read transaction: the rows, totals and host totals are one moment of the file.
    db.exec("BEGIN");
    try {
        readDwellings(db, clientId, data);
        readCostLines(db, clientId, data);
        data.categoryTotals = readCategoryTotals(db, clientId);
        const auto& totals = data.categoryTotals;
        data.overviewInputs.WONINGFF_CAT1 = totals.at("WONINGFF_CAT1");
        data.overviewInputs.WONINGFF_CAT2 = totals.at("WONINGFF_CAT2");
        data.overviewInputs.WONINGKOSTEN_CAT1 = totals.at("WONINGKOSTEN_CAT1");
        data.overviewInputs.WONINGKOSTEN_CAT2 = totals.at("WONINGKOSTEN_CAT2");
        readGeneralRecord(db, clientId, data);
        data.overview = data::clientOverviewFigures(data.overviewInputs, clientId);
        requireReadableHostTotals(db, clientId);
        readStanding(db, clientId, data);
    } catch (...) {
        db.exec("ROLLBACK");
        throw;
    }
    db.exec("COMMIT");
    return data;
}

}  // namespace woning::host
