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
    // A category as the module reads it: the number rounded to a whole, an empty one as 0.
    int category(int column, std::string_view name) const {
        const std::int64_t whole = money(column, name).roundedWhole();
        return static_cast<int>(
            std::clamp<std::int64_t>(whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

private:
    const engine::Statement& statement_;
    std::string_view table_;
    std::int64_t clientId_;
};

std::string named(const std::string& description) {
    return description.empty() ? "(zonder omschrijving)" : "'" + description + "'";
}

void readDwellings(engine::Database& db, std::int64_t clientId, ReportData& data) {
    auto rows = db.prepare(
        "SELECT CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT FROM Woning WHERE ID = ? "
        "ORDER BY CAT, VAN, rowid");
    rows.bind(1, Value(clientId));
    while (rows.step()) {
        const StoredReader row(rows, "Woning", clientId);
        ReportDwelling dwelling{row.category(0, "CAT"),       row.text(1, "OMSCHRIJVING"), row.money(2, "WOZ"),
                                row.money(3, "PERC_GERECHT"), row.date(4, "VAN"),          row.date(5, "TOT"),
                                row.money(6, "FORFAIT")};
        // A period that gives no notional rental value is refused as recalc refuses it: no
        // report shows a figure formed from it.
        if (const auto refusal = data::periodRefusal(dwelling.van, dwelling.tot, data.fiscalYear))
            throw engine::StoredValueError(
                "Tabel Woning, cliënt " + std::to_string(clientId) + ": " +
                data::refusedPeriodText(*refusal, dwelling.description, dwelling.van, dwelling.tot, data.fiscalYear));
        const Currency rule = data::dwellingForfait(dwelling.woz, dwelling.percGerecht, dwelling.van, dwelling.tot,
                                                    data.fiscalYear, dwelling.description, clientId);
        if (rule != dwelling.forfait)
            data.stale.push_back("woning " + named(dwelling.description) + ": FORFAIT " +
                                 formatTotal(dwelling.forfait) + ", volgens de regel " + formatTotal(rule));
        data.dwellings.push_back(std::move(dwelling));
    }
}

void readCostLines(engine::Database& db, std::int64_t clientId, ReportData& data) {
    auto rows = db.prepare("SELECT CAT, OMSCHRIJVING, SALDO, KOSTEN FROM Woningaftr WHERE ID = ? ORDER BY CAT, rowid");
    rows.bind(1, Value(clientId));
    while (rows.step()) {
        const StoredReader row(rows, "Woningaftr", clientId);
        data.costLines.push_back(
            {row.category(0, "CAT"), row.text(1, "OMSCHRIJVING"), row.money(2, "SALDO"), row.money(3, "KOSTEN")});
    }
}

// The stored category totals, each checked against the sum that the module's own statement of
// its mapping forms over the client's rows now. A missing totals row reads as zeros, as the
// module creates it; only a total that differs from its rows makes the report stale.
std::map<std::string, Currency, std::less<>> readCategoryTotals(engine::Database& db, std::int64_t clientId,
                                                                ReportData& data) {
    std::map<std::string, Currency, std::less<>> totals;
    for (const calc::TotalsRun run : {calc::TotalsRun::Dwelling, calc::TotalsRun::Cost}) {
        // SQL reads a number stored as text by its leading digits: no sum before the check.
        engine::requireStoredNumbers(db, calc::totalsTable(run), clientId, calc::summedColumns(run));
        for (const calc::TotalsMapping& mapping : calc::totalsMappings(run)) {
            const std::string field(mapping.totalsField);
            Currency stored;
            {
                auto read = db.prepare("SELECT " + field + " FROM TotWoning WHERE ID = ?");
                read.bind(1, Value(clientId));
                if (read.step()) stored = StoredReader(read, "TotWoning", clientId).money(0, field);
            }
            const auto lines = calc::sumStatement(run, mapping);
            auto sum = db.prepare(engine::translateLocalSql(lines[0] + "\n" + lines[1], db.dialect()).text);
            sum.bind(":IDD", Value(clientId));
            sum.step();
            const Currency rows = engine::summedAmount(sum.column(0), calc::totalsTable(run), mapping.column, clientId);
            if (rows != stored)
                data.stale.push_back("TotWoning." + field + " " + formatTotal(stored) + ", som van de regels " +
                                     formatTotal(rows));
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
    // The two debts are display-only results of the rule; stored otherwise, an input changed
    // behind the module's back. The reserve may hold what the user typed over the rule's figure.
    if (borrowing.storedBox1 != borrowing.figures.BOX1_SCHULD)
        data.stale.push_back("Woningalg.BOX1_SCHULD " + formatTotal(borrowing.storedBox1) +
                             ", volgens de bijleenregeling " + formatTotal(borrowing.figures.BOX1_SCHULD));
    if (borrowing.storedBox3 != borrowing.figures.BOX3_SCHULD)
        data.stale.push_back("Woningalg.BOX3_SCHULD " + formatTotal(borrowing.storedBox3) +
                             ", volgens de bijleenregeling " + formatTotal(borrowing.figures.BOX3_SCHULD));
    data.borrowing = borrowing;
}

// The host totals are what the module handed over at its last close; they must be the overview's
// shares and deductions of the rows as they are now.
void checkHostTotals(engine::Database& db, std::int64_t clientId, ReportData& data) {
    const HostTotals host = readHostTotals(db, clientId);
    const auto check = [&](const char* table, const TotalsRow& row, Currency share, Currency deduction) {
        if (!row.unreadable.empty()) throw engine::StoredValueError(row.unreadable);
        if (row.woning != share)
            data.stale.push_back(std::string(table) + ".WONING " + formatTotal(row.woning) +
                                 ", volgens het overzicht " + formatTotal(share));
        if (row.aftrekEwSchuld != deduction)
            data.stale.push_back(std::string(table) + ".Aftrek_EWschuld " + formatTotal(row.aftrekEwSchuld) +
                                 ", volgens het overzicht " + formatTotal(deduction));
    };
    check("B_Totalen", host.declarant, data.overview.CALC_AANDEELBELPL, data.overview.CALC_AFTREK_EWSCHULD_BPL);
    check("P_Totalen", host.partner, data.overview.CALC_AANDEELPARTNER, data.overview.CALC_AFTREK_EWSCHULD_PAR);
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
        data.categoryTotals = readCategoryTotals(db, clientId, data);
        const auto& totals = data.categoryTotals;
        data.overviewInputs.WONINGFF_CAT1 = totals.at("WONINGFF_CAT1");
        data.overviewInputs.WONINGFF_CAT2 = totals.at("WONINGFF_CAT2");
        data.overviewInputs.WONINGKOSTEN_CAT1 = totals.at("WONINGKOSTEN_CAT1");
        data.overviewInputs.WONINGKOSTEN_CAT2 = totals.at("WONINGKOSTEN_CAT2");
        readGeneralRecord(db, clientId, data);
        data.overview = data::clientOverviewFigures(data.overviewInputs, clientId);
        checkHostTotals(db, clientId, data);
    } catch (...) {
        db.exec("ROLLBACK");
        throw;
    }
    db.exec("COMMIT");
    return data;
}

}  // namespace woning::host
