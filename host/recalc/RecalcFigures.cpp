#include "host/recalc/RecalcFigures.h"

#include "data/StoredRows.h"
#include "engine/Errors.h"
#include "engine/StoredValueCheck.h"

#include <iterator>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Value;

// The columns of the client's general record that recalc reads, in the order of GeneralColumn.
constexpr const char* GeneralColumnNames[] = {"KAPITAALVERZ", "VERHUUR", "AANDEELBELPL", "AANDEELPARTNER",
                                              // The borrowing rule's twelve inputs, then its three results.
                                              "OPBRENGST_EW_OUD", "VERKOOPKOSTEN_EW_OUD", "EW_SCHULD_OUD",
                                              "AANDEEL_EW_OUD", "EWR_VERLEDEN", "AANKOOPPRIJS_EW_NIEUW",
                                              "AANKOOPKOSTEN_EW_NIEUW", "EW_SCHULD_NIEUW", "KOSTEN_VERB_EW_NIEUW",
                                              "SCHULD_VERB_EW_NIEUW", "AFLOS_EW_SCHULD_NIEUW", "AANDEEL_EW_NIEUW",
                                              "EW_RESERVE_EINDJAAR", "BOX1_SCHULD", "BOX3_SCHULD"};
constexpr std::size_t GeneralColumnCount = std::size(GeneralColumnNames);
static_assert(GeneralColumnCount == static_cast<std::size_t>(GeneralColumn::Count));

// A stored value of one client's row, read by the storage contract (engine::storedAmount): an
// amount as text such as '200.000,00', an empty text, a date such as '1-7-13' or a non-finite
// number is the client's data error, and no figure is formed from it.
struct Stored {
    const char* table;
    std::int64_t clientId;

    Currency money(const Value& stored, const char* column) const {
        return engine::storedAmount(stored, table, column, clientId);
    }
    std::optional<engine::Date> date(const Value& stored, const char* column) const {
        return engine::storedDate(stored, table, column, clientId);
    }
};

}  // namespace

bool storedHolds(const Value& stored, Currency amount) {
    if (const auto* real = std::get_if<double>(&stored)) return *real == amount.toDouble();
    if (const auto* exact = std::get_if<Currency>(&stored)) return *exact == amount;
    return false;
}

DwellingRow dwellingRow(const engine::Statement& statement, int first) {
    return {std::get<std::int64_t>(statement.column(first)),
            statement.column(first + 1),
            statement.column(first + 2),
            statement.column(first + 3),
            statement.column(first + 4),
            statement.column(first + 5),
            statement.column(first + 6)};
}

std::optional<Currency> forfaitToWrite(const DwellingRow& row, std::int64_t clientId, int fiscalYear) {
    const Stored stored{"Woning", clientId};
    const auto van = stored.date(row.van, "VAN");
    const auto tot = stored.date(row.tot, "TOT");
    const auto* name = std::get_if<std::string>(&row.omschrijving);
    const std::string description = name ? *name : "";
    const Currency forfait = data::ruleForfait(
        {description, stored.money(row.woz, "WOZ"), stored.money(row.percGerecht, "PERC_GERECHT"), van, tot},
        fiscalYear, clientId);
    if (storedHolds(row.forfait, forfait)) return std::nullopt;
    return forfait;
}

std::vector<std::string> totalsRunFields() {
    std::vector<std::string> fields;
    for (calc::TotalsRun run : {calc::TotalsRun::Dwelling, calc::TotalsRun::Cost})
        for (const calc::TotalsMapping& mapping : calc::totalsMappings(run)) fields.emplace_back(mapping.totalsField);
    return fields;
}

std::string totalsRunColumns() {
    std::string columns;
    for (const std::string& field : totalsRunFields()) columns += (columns.empty() ? "" : ", ") + field;
    return columns;
}

std::string generalColumns() {
    std::string columns = "rowid";
    for (const char* column : GeneralColumnNames) columns += std::string(", ") + column;
    return columns;
}

GeneralRecord generalRecord(const engine::Statement& statement, int first, std::int64_t clientId) {
    GeneralRecord record;
    record.rowid = std::get<std::int64_t>(statement.column(first));
    const Stored stored{"Woningalg", clientId};
    for (std::size_t i = 0; i < GeneralColumnCount; ++i)
        record.values[i] = stored.money(statement.column(first + 1 + static_cast<int>(i)), GeneralColumnNames[i]);
    return record;
}

std::optional<calc::BorrowingFigures> borrowingToWrite(const GeneralRecord& record) {
    using C = GeneralColumn;
    const calc::BorrowingInputs in{
        .OPBRENGST_EW_OUD = record.at(C::OPBRENGST_EW_OUD),
        .VERKOOPKOSTEN_EW_OUD = record.at(C::VERKOOPKOSTEN_EW_OUD),
        .EW_SCHULD_OUD = record.at(C::EW_SCHULD_OUD),
        .AANDEEL_EW_OUD = record.at(C::AANDEEL_EW_OUD),
        .EWR_VERLEDEN = record.at(C::EWR_VERLEDEN),
        .AANKOOPPRIJS_EW_NIEUW = record.at(C::AANKOOPPRIJS_EW_NIEUW),
        .AANKOOPKOSTEN_EW_NIEUW = record.at(C::AANKOOPKOSTEN_EW_NIEUW),
        .EW_SCHULD_NIEUW = record.at(C::EW_SCHULD_NIEUW),
        .KOSTEN_VERB_EW_NIEUW = record.at(C::KOSTEN_VERB_EW_NIEUW),
        .SCHULD_VERB_EW_NIEUW = record.at(C::SCHULD_VERB_EW_NIEUW),
        .AFLOS_EW_SCHULD_NIEUW = record.at(C::AFLOS_EW_SCHULD_NIEUW),
        .AANDEEL_EW_NIEUW = record.at(C::AANDEEL_EW_NIEUW),
    };
    const calc::BorrowingFigures out = calc::borrowingRule(in);
    if (out.EW_RESERVE_EINDJAAR == record.at(C::EW_RESERVE_EINDJAAR) && out.BOX1_SCHULD == record.at(C::BOX1_SCHULD) &&
        out.BOX3_SCHULD == record.at(C::BOX3_SCHULD))
        return std::nullopt;
    return out;
}

calc::OverviewInputs overviewInputs(const engine::Statement& totals, int first, std::int64_t clientId,
                                    const std::optional<GeneralRecord>& general) {
    const Stored stored{"TotWoning", clientId};
    return overviewInputs(TotalsRecordFigures{stored.money(totals.column(first), "WONINGFF_CAT1"),
                                              stored.money(totals.column(first + 1), "WONINGFF_CAT2"),
                                              stored.money(totals.column(first + 2), "WONINGKOSTEN_CAT1"),
                                              stored.money(totals.column(first + 3), "WONINGKOSTEN_CAT2")},
                          general);
}

calc::OverviewInputs overviewInputs(const TotalsRecordFigures& totals, const std::optional<GeneralRecord>& general) {
    calc::OverviewInputs in;
    in.WONINGFF_CAT1 = totals.WONINGFF_CAT1;
    in.WONINGFF_CAT2 = totals.WONINGFF_CAT2;
    in.WONINGKOSTEN_CAT1 = totals.WONINGKOSTEN_CAT1;
    in.WONINGKOSTEN_CAT2 = totals.WONINGKOSTEN_CAT2;
    // Without a general record the shares are empty, and so every figure handed over is 0.
    if (general) {
        in.KAPITAALVERZ = general->at(GeneralColumn::KAPITAALVERZ);
        in.VERHUUR = general->at(GeneralColumn::VERHUUR);
        in.AANDEELBELPL = general->at(GeneralColumn::AANDEELBELPL);
        in.AANDEELPARTNER = general->at(GeneralColumn::AANDEELPARTNER);
    }
    return in;
}

}  // namespace woning::host
