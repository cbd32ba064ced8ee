#pragma once

#include "calc/OverviewFigures.h"
#include "engine/Currency.h"
#include "engine/Date.h"
#include "engine/Errors.h"
#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a client's stored rows must be for any figure to be formed from them, beyond each value's
// own storage form: the window, zurv-host recalc and the report refuse the same rows with the same
// words, however the rows came into the tables.
namespace woning::data {

// Why a dwelling's period gives no notional rental value, or nullopt when it does: TOT before VAN
// (rules::PeriodReversed), else a date outside the fiscal year ("Het jaar moet gelijk zijn aan
// het belastingjaar: 13", as the date rule refuses a typed one). Empty dates read as the first and
// the last day of the fiscal year, as the rule reads them.
std::optional<std::string> periodRefusal(std::optional<engine::Date> van, std::optional<engine::Date> tot,
                                         int fiscalYear);

// The refusal with the dwelling it is about: "<refusal> (woning 'Dorpsweg 8': VAN 01-07-2013, TOT
// 01-06-2013)", empty dates shown as they read, a dwelling without description as "woning zonder
// omschrijving".
std::string refusedPeriodText(std::string_view refusal, std::string_view description, std::optional<engine::Date> van,
                              std::optional<engine::Date> tot, int fiscalYear);

// FORFAIT of a dwelling row (calc::notionalRentalValue). A value beyond the range of an amount (a
// percentage stored far above 100) throws engine::StoredValueError naming the table, the columns,
// the client and the dwelling rather than a bare "Bedrag buiten bereik".
engine::Currency dwellingForfait(engine::Currency woz, engine::Currency percGerecht, std::optional<engine::Date> van,
                                 std::optional<engine::Date> tot, int fiscalYear, std::string_view description,
                                 std::int64_t clientId);

// The category a stored line counts under (engine::storedCategory), for every reader that sums
// the lines: the window's totals runs, recalc, check and the report. A dwelling is a line with
// amounts once it has a WOZ, a cost line once it has a debt or costs; an empty line left by the
// grid needs no category.
std::optional<std::int64_t> storedDwellingCategory(const engine::Value& cat, const engine::Value& woz,
                                                   std::int64_t clientId);
std::optional<std::int64_t> storedCostCategory(const engine::Value& cat, const engine::Value& saldo,
                                               const engine::Value& kosten, std::int64_t clientId);

// The columns of a stored dwelling row that its notional rental value is formed from.
struct StoredDwelling {
    std::string_view description;
    engine::Currency woz;
    engine::Currency percGerecht;
    std::optional<engine::Date> van;
    std::optional<engine::Date> tot;
};

// The FORFAIT the rule gives a stored dwelling row: what recalc writes, what the report and the
// window's close compare the stored one with. Throws engine::ModuleError (refusedPeriodText) for a
// period that gives no notional rental value, and dwellingForfait's StoredValueError for a value
// beyond the range of an amount.
engine::Currency ruleForfait(const StoredDwelling& row, int fiscalYear, std::int64_t clientId);

// Why a stored FORFAIT cannot be used as the dwelling's figure, or nullopt when it is the rule's:
// "Woning 'Dorpsweg 8' van cliënt 3 heeft FORFAIT 2.147.483.648 opgeslagen, terwijl WOZ ...
// 1.500 geeft; ...". A figure formed from it would carry a value the rule never gives into
// every total.
std::optional<std::string> storedForfaitRefusal(const StoredDwelling& row, engine::Currency storedForfait,
                                                int fiscalYear, std::int64_t clientId);

// The overview figures of the client (calc::overviewFigures). A figure beyond the range of an
// amount (a share stored as 10^14 %) throws engine::StoredValueError naming the client and the
// stored values it was formed from, those of TotWoning and Woningalg that are not 0.
calc::OverviewFigures clientOverviewFigures(const calc::OverviewInputs& in, std::int64_t clientId);

// A client has one general record (Woningalg): with more, no figure is formed from any of them.
// "Tabel Woningalg bevat meer dan één algemeen record voor cliënt N; ...".
engine::StoredValueError duplicateGeneralRecordError(std::int64_t clientId);

}  // namespace woning::data
