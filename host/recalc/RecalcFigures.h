#pragma once

#include "calc/BorrowingRule.h"
#include "calc/OverviewFigures.h"
#include "calc/TotalsStatements.h"
#include "engine/Currency.h"
#include "engine/Statement.h"
#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace woning::host {

// What recalc forms from one client's stored rows, apart from how the rows were read: one
// client's statements (RecalcClient.h) and a group's (RecalcGroup.h) hand the same values here,
// so both write the same figures.

struct DwellingRow {
    std::int64_t rowid;
    engine::Value omschrijving;
    engine::Value woz;
    engine::Value percGerecht;
    engine::Value van;
    engine::Value tot;
    engine::Value forfait;
};

// The dwelling's columns that recalc reads, after the row key, in the order of DwellingRow.
// Whether a stored amount already holds the value a write would store: SQLite keeps amounts as
// REAL, the server as an exact numeric; anything else (NULL, an INTEGER, a text) does not, so a
// write of it is never skipped.
bool storedHolds(const engine::Value& stored, engine::Currency amount);

// Every totals field the two runs write, the dwelling run's first, each in its mappings' order.
std::vector<std::string> totalsRunFields();
// The same as a column list: "WONINGFF_CAT1, WONINGFF_CAT2, ...".
std::string totalsRunColumns();

inline constexpr const char* DwellingColumns = "OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT";

// The row's columns from statement column first on: row key, then DwellingColumns.
DwellingRow dwellingRow(const engine::Statement& statement, int first);

// The FORFAIT the row gets by the current rule, or nullopt when it already holds it (then it is
// not written, so nothing of the row changes). Throws engine::ModuleError for a row whose period
// gives no notional rental value (data::periodRefusal: TOT before VAN, a date outside the fiscal
// year) and engine::StoredValueError for a stored value that breaks the contract or a FORFAIT
// beyond the range of an amount.
std::optional<engine::Currency> forfaitToWrite(const DwellingRow& row, std::int64_t clientId, int fiscalYear);

// The columns of Woningalg that recalc reads, in the order of generalColumns().
enum class GeneralColumn {
    KAPITAALVERZ,
    VERHUUR,
    AANDEELBELPL,
    AANDEELPARTNER,
    OPBRENGST_EW_OUD,
    VERKOOPKOSTEN_EW_OUD,
    EW_SCHULD_OUD,
    AANDEEL_EW_OUD,
    EWR_VERLEDEN,
    AANKOOPPRIJS_EW_NIEUW,
    AANKOOPKOSTEN_EW_NIEUW,
    EW_SCHULD_NIEUW,
    KOSTEN_VERB_EW_NIEUW,
    SCHULD_VERB_EW_NIEUW,
    AFLOS_EW_SCHULD_NIEUW,
    AANDEEL_EW_NIEUW,
    EW_RESERVE_EINDJAAR,
    BOX1_SCHULD,
    BOX3_SCHULD,
    Count
};

// "rowid, KAPITAALVERZ, ...": the general record's row key and every column of GeneralColumn.
std::string generalColumns();

// The client's general record as stored, every amount read by the storage contract.
struct GeneralRecord {
    std::int64_t rowid = 0;
    engine::Currency values[static_cast<int>(GeneralColumn::Count)];
    engine::Currency at(GeneralColumn column) const { return values[static_cast<int>(column)]; }
};

// The record from statement column first on, in the order of generalColumns().
GeneralRecord generalRecord(const engine::Statement& statement, int first, std::int64_t clientId);

// What the borrowing rule's change handler writes after any input changed, or nullopt when the
// stored results already read as those figures (an empty result reads as 0).
std::optional<calc::BorrowingFigures> borrowingToWrite(const GeneralRecord& record);

// The overview's inputs: the totals record's four fields from statement column first on (in the
// order of TotalsRecordColumns) and the general record's shares (none: 0).
inline constexpr const char* TotalsRecordColumns = "WONINGFF_CAT1, WONINGFF_CAT2, WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2";
calc::OverviewInputs overviewInputs(const engine::Statement& totals, int first, std::int64_t clientId,
                                    const std::optional<GeneralRecord>& general);

// The same from the four fields as a group's recalc formed them, in the order of
// TotalsRecordColumns.
struct TotalsRecordFigures {
    engine::Currency WONINGFF_CAT1;
    engine::Currency WONINGFF_CAT2;
    engine::Currency WONINGKOSTEN_CAT1;
    engine::Currency WONINGKOSTEN_CAT2;
};
calc::OverviewInputs overviewInputs(const TotalsRecordFigures& totals, const std::optional<GeneralRecord>& general);

}  // namespace woning::host
