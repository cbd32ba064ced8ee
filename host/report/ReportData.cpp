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
#include "host/report/ReportRead.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Value;

// Reads a client's stored values by the storage contract, as the recalculation reads them: an
// amount is a number (INTEGER or REAL) within the currency range, a date the text YYYY-MM-DD,
// only NULL is empty. Anything else is the client's data error, worded as the module's fields
// word it (table, column, client), and no figure is formed from it.
// An amount read is left in the row as the amount it is: the standing reads the same values
// after, and a REAL's exact conversion to an amount is most of what reading one costs.
class StoredReader {
public:
    StoredReader(std::string_view table, std::int64_t clientId) : table_(table), clientId_(clientId) {}

    Currency money(Value& stored, std::string_view name) const {
        const Currency amount = engine::storedAmount(stored, table_, name, clientId_);
        if (!engine::isNull(stored)) stored = amount;
        return amount;
    }
    static std::string text(const Value& stored) {
        const Value value = engine::coerceToKind(stored, engine::FieldKind::Text);
        return engine::isNull(value) ? std::string() : std::get<std::string>(value);
    }
    // A category by the contract every total is summed by; none (an empty line) shows as 0,
    // which no total counts. Left in the row as the whole number it is.
    static int category(Value& stored, std::optional<std::int64_t> whole) {
        if (whole) stored = *whole;
        return static_cast<int>(std::min<std::int64_t>(whole.value_or(0), std::numeric_limits<int>::max()));
    }

private:
    std::string_view table_;
    std::int64_t clientId_;
};

void formDwellings(ClientRows& rows, ReportData& data) {
    const StoredReader read("Woning", rows.id);
    for (DwellingRow& row : rows.dwellings) {
        const StoredPeriod period = storedPeriod(row, rows.id);
        ReportDwelling dwelling{
            StoredReader::category(row.cat, data::storedDwellingCategory(row.cat, row.woz, rows.id)),
            StoredReader::text(row.omschrijving),
            read.money(row.woz, "WOZ"),
            read.money(row.percGerecht, "PERC_GERECHT"),
            period.van,
            period.tot,
            read.money(row.forfait, "FORFAIT")};
        // A period that gives no notional rental value is refused as recalc refuses it: no
        // report shows a figure formed from it.
        if (const auto refusal = data::periodRefusal(dwelling.van, dwelling.tot, data.fiscalYear))
            throw engine::StoredValueError(
                "Tabel Woning, cliënt " + std::to_string(rows.id) + ": " +
                data::refusedPeriodText(*refusal, dwelling.description, dwelling.van, dwelling.tot, data.fiscalYear));
        data.dwellings.push_back(std::move(dwelling));
    }
}

void formCostLines(ClientRows& rows, ReportData& data) {
    const StoredReader read("Woningaftr", rows.id);
    for (CostRow& row : rows.costs)
        data.costLines.push_back(
            {StoredReader::category(row.cat, data::storedCostCategory(row.cat, row.saldo, row.kosten, rows.id)),
             StoredReader::text(row.omschrijving), read.money(row.saldo, "SALDO"), read.money(row.kosten, "KOSTEN")});
}

// The stored category totals. A missing totals row reads as zeros, as the module creates it;
// whether they are the sums of the rows is the standing's (StoredStanding.h).
CategoryTotals categoryTotals(ClientRows& rows) {
    const StoredReader read("TotWoning", rows.id);
    const std::vector<std::string>& fields = totalsRunFields();
    std::vector<Currency> totals(fields.size());
    for (std::size_t i = 0; i < fields.size() && i < rows.storedTotals.size(); ++i)
        totals[i] = read.money(rows.storedTotals[i], fields[i]);
    return CategoryTotals(std::move(totals));
}

// The twelve inputs of the borrowing rule: the column of the general record and the input it is.
struct BorrowingField {
    GeneralColumn column;
    std::string_view name;
    Currency calc::BorrowingInputs::*input;
};
using C = GeneralColumn;
constexpr std::array<BorrowingField, 12> BorrowingFields = {{
    {C::OPBRENGST_EW_OUD, "OPBRENGST_EW_OUD", &calc::BorrowingInputs::OPBRENGST_EW_OUD},
    {C::VERKOOPKOSTEN_EW_OUD, "VERKOOPKOSTEN_EW_OUD", &calc::BorrowingInputs::VERKOOPKOSTEN_EW_OUD},
    {C::EW_SCHULD_OUD, "EW_SCHULD_OUD", &calc::BorrowingInputs::EW_SCHULD_OUD},
    {C::AANDEEL_EW_OUD, "AANDEEL_EW_OUD", &calc::BorrowingInputs::AANDEEL_EW_OUD},
    {C::EWR_VERLEDEN, "EWR_VERLEDEN", &calc::BorrowingInputs::EWR_VERLEDEN},
    {C::AANKOOPPRIJS_EW_NIEUW, "AANKOOPPRIJS_EW_NIEUW", &calc::BorrowingInputs::AANKOOPPRIJS_EW_NIEUW},
    {C::AANKOOPKOSTEN_EW_NIEUW, "AANKOOPKOSTEN_EW_NIEUW", &calc::BorrowingInputs::AANKOOPKOSTEN_EW_NIEUW},
    {C::EW_SCHULD_NIEUW, "EW_SCHULD_NIEUW", &calc::BorrowingInputs::EW_SCHULD_NIEUW},
    {C::KOSTEN_VERB_EW_NIEUW, "KOSTEN_VERB_EW_NIEUW", &calc::BorrowingInputs::KOSTEN_VERB_EW_NIEUW},
    {C::SCHULD_VERB_EW_NIEUW, "SCHULD_VERB_EW_NIEUW", &calc::BorrowingInputs::SCHULD_VERB_EW_NIEUW},
    {C::AFLOS_EW_SCHULD_NIEUW, "AFLOS_EW_SCHULD_NIEUW", &calc::BorrowingInputs::AFLOS_EW_SCHULD_NIEUW},
    {C::AANDEEL_EW_NIEUW, "AANDEEL_EW_NIEUW", &calc::BorrowingInputs::AANDEEL_EW_NIEUW},
}};

void formGeneralRecord(ClientRows& rows, ReportData& data) {
    // Which of two rows counts would depend on the order they are read in; neither does.
    if (rows.general.size() > 1) throw data::duplicateGeneralRecordError(rows.id);
    if (rows.general.empty()) return;
    auto& values = rows.general.front().values;
    const auto at = [&](GeneralColumn column) -> Value& { return values[static_cast<std::size_t>(column)]; };
    const StoredReader read("Woningalg", rows.id);
    data.overviewInputs.KAPITAALVERZ = read.money(at(C::KAPITAALVERZ), "KAPITAALVERZ");
    data.overviewInputs.VERHUUR = read.money(at(C::VERHUUR), "VERHUUR");
    data.overviewInputs.AANDEELBELPL = read.money(at(C::AANDEELBELPL), "AANDEELBELPL");
    data.overviewInputs.AANDEELPARTNER = read.money(at(C::AANDEELPARTNER), "AANDEELPARTNER");

    ReportBorrowing borrowing;
    bool anyFilled = false;
    for (const BorrowingField& field : BorrowingFields) {
        const Currency value = read.money(at(field.column), field.name);
        borrowing.inputs.*field.input = value;
        anyFilled = anyFilled || value != Currency();
    }
    if (!anyFilled) return;
    borrowing.figures = calc::borrowingRule(borrowing.inputs);
    borrowing.storedReserve = read.money(at(C::EW_RESERVE_EINDJAAR), "EW_RESERVE_EINDJAAR");
    borrowing.storedBox1 = read.money(at(C::BOX1_SCHULD), "BOX1_SCHULD");
    borrowing.storedBox3 = read.money(at(C::BOX3_SCHULD), "BOX3_SCHULD");
    data.borrowing = borrowing;
}

// A host total that is no amount is named as the host totals name it, before any figure is
// compared with it.
void requireReadableHostTotals(ClientRows& rows) {
    for (const auto& [table, row] : {std::pair{"B_Totalen", &rows.declarant}, {"P_Totalen", &rows.partner}}) {
        const StoredReader read(table, rows.id);
        (void)read.money(row->woning, "WONING");
        (void)read.money(row->aftrekEwSchuld, "Aftrek_EWschuld");
    }
}

// The standing of the stored figures, by recalc's own figures. Its failures name the client
// already, as the report's callers do too.
void formStanding(const ClientRows& rows, ReportData& data) {
    try {
        StoredStanding standing = storedStanding(rows, data.fiscalYear);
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
        const std::string prefix = "klant " + std::to_string(rows.id) + ": ";
        if (what.rfind(prefix, 0) == 0) what.erase(0, prefix.size());
        throw engine::StoredValueError(what);
    }
}

}  // namespace

Currency CategoryTotals::at(std::string_view field) const {
    const std::vector<std::string>& fields = totalsRunFields();
    for (std::size_t i = 0; i < fields.size() && i < values_.size(); ++i)
        if (fields[i] == field) return values_[i];
    throw std::out_of_range("unknown totals field " + std::string(field));
}

ReportData reportData(ClientRows& rows, int fiscalYear) {
    if (!rows.exists) throw UnknownClientError(rows.id);
    ReportData data;
    data.client = rows.client;
    data.fiscalYear = fiscalYear;
    formDwellings(rows, data);
    formCostLines(rows, data);
    data.categoryTotals = categoryTotals(rows);
    const auto& totals = data.categoryTotals;
    data.overviewInputs.WONINGFF_CAT1 = totals.at("WONINGFF_CAT1");
    data.overviewInputs.WONINGFF_CAT2 = totals.at("WONINGFF_CAT2");
    data.overviewInputs.WONINGKOSTEN_CAT1 = totals.at("WONINGKOSTEN_CAT1");
    data.overviewInputs.WONINGKOSTEN_CAT2 = totals.at("WONINGKOSTEN_CAT2");
    formGeneralRecord(rows, data);
    data.overview = data::clientOverviewFigures(data.overviewInputs, rows.id);
    requireReadableHostTotals(rows);
    formStanding(rows, data);
    return data;
}

ReportData readReportData(engine::Database& db, std::int64_t clientId) {
    ReportRead reader(db);
    ReportOutcome outcome = std::move(reader.read(std::span(&clientId, 1)).front());
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    return std::move(*outcome.data);
}

}  // namespace woning::host
