#include "data/StoredRows.h"

#include "calc/NotionalRentalValue.h"
#include "data/RecordRules.h"
#include "engine/StoredValueCheck.h"

#include <utility>

namespace woning::data {

namespace {

// "'Dorpsweg 8'", or "zonder omschrijving" for a row without one.
std::string dwellingName(std::string_view description) {
    return description.empty() ? std::string("zonder omschrijving") : "'" + std::string(description) + "'";
}

}  // namespace

std::optional<std::string> periodRefusal(std::optional<engine::Date> van, std::optional<engine::Date> tot,
                                         int fiscalYear) {
    // The record rules refuse such dates when typed; a row stored by another program would give
    // a negative value, or one for years beside this one (0001 to 9999: 18 million).
    if (calc::isReversedPeriod(van, tot, fiscalYear)) return std::string(rules::PeriodReversed);
    // Empty dates are filled in here, so both ends have a year to compare. For 2013, a VAN in 2012
    // with an empty TOT is refused on its first day alone.
    const calc::DwellingPeriod period = calc::dwellingPeriod(van, tot, fiscalYear);
    if (period.first.year() != fiscalYear || period.last.year() != fiscalYear) {
        const std::string year = std::to_string(fiscalYear);
        // 2013 gives "13", the same two characters checkFiscalYear shows. The size test keeps a
        // one-digit year from wrapping the unsigned start position around.
        return std::string(rules::FiscalYearPrefix) + year.substr(year.size() >= 2 ? year.size() - 2 : 0);
    }
    return std::nullopt;
}

std::string refusedPeriodText(std::string_view refusal, std::string_view description, std::optional<engine::Date> van,
                              std::optional<engine::Date> tot, int fiscalYear) {
    // The period is worked out again so that an empty date prints as the day it stands for: for
    // 2013 an empty VAN appears as 01-01-2013.
    const calc::DwellingPeriod period = calc::dwellingPeriod(van, tot, fiscalYear);
    return std::string(refusal) + " (woning " + dwellingName(description) + ": VAN " + period.first.toLongText() +
           ", TOT " + period.last.toLongText() + ")";
}

engine::Currency dwellingForfait(engine::Currency woz, engine::Currency percGerecht, std::optional<engine::Date> van,
                                 std::optional<engine::Date> tot, int fiscalYear, std::string_view description,
                                 std::int64_t clientId) {
    try {
        return calc::notionalRentalValue(woz, percGerecht, van, tot, fiscalYear);
    } catch (const engine::ConversionError&) {
        // Both amounts go into the text as stored, since either one can be what pushed the result
        // out of range.
        throw engine::StoredValueError("FORFAIT van woning " + dwellingName(description) + " in tabel Woning, cliënt " +
                                       std::to_string(clientId) +
                                       ", valt buiten het bereik van een bedrag (WOZ " + woz.toString() +
                                       ", PERC_GERECHT " + percGerecht.toString() + ")");
    }
}

std::optional<std::int64_t> storedDwellingCategory(const engine::Value& cat, const engine::Value& woz,
                                                   std::int64_t clientId) {
    return engine::storedCategory(cat, "Woning", clientId, !engine::isNull(woz));
}

std::optional<std::int64_t> storedCostCategory(const engine::Value& cat, const engine::Value& saldo,
                                               const engine::Value& kosten, std::int64_t clientId) {
    return engine::storedCategory(cat, "Woningaftr", clientId, !engine::isNull(saldo) || !engine::isNull(kosten));
}

engine::Currency ruleForfait(const StoredDwelling& row, int fiscalYear, std::int64_t clientId) {
    if (const auto refusal = periodRefusal(row.van, row.tot, fiscalYear))
        throw engine::ModuleError(refusedPeriodText(*refusal, row.description, row.van, row.tot, fiscalYear));
    return dwellingForfait(row.woz, row.percGerecht, row.van, row.tot, fiscalYear, row.description, clientId);
}

std::optional<std::string> storedForfaitRefusal(const StoredDwelling& row, engine::Currency storedForfait,
                                                int fiscalYear, std::int64_t clientId) {
    const engine::Currency rule = ruleForfait(row, fiscalYear, clientId);
    if (rule == storedForfait) return std::nullopt;
    const std::string name = dwellingName(row.description);
    return "Woning " + name + " van cliënt " + std::to_string(clientId) + " heeft FORFAIT " + storedForfait.toString() +
           " opgeslagen, terwijl WOZ " + row.woz.toString() + " en PERC_GERECHT " + row.percGerecht.toString() +
           " volgens de regel " + rule.toString() +
           " geven; wijzig de woning in het venster of herbereken de cliënt met zurv-host recalc, tot dan wordt er "
           "niets uit gevormd";
}

calc::OverviewFigures clientOverviewFigures(const calc::OverviewInputs& in, std::int64_t clientId) {
    try {
        return calc::overviewFigures(in);
    } catch (const engine::ConversionError&) {
        const std::pair<const char*, engine::Currency> inputs[] = {
            {"TotWoning.WONINGFF_CAT1", in.WONINGFF_CAT1},   {"TotWoning.WONINGFF_CAT2", in.WONINGFF_CAT2},
            {"TotWoning.WONINGKOSTEN_CAT1", in.WONINGKOSTEN_CAT1}, {"TotWoning.WONINGKOSTEN_CAT2", in.WONINGKOSTEN_CAT2},
            {"Woningalg.KAPITAALVERZ", in.KAPITAALVERZ},     {"Woningalg.VERHUUR", in.VERHUUR},
            {"Woningalg.AANDEELBELPL", in.AANDEELBELPL},     {"Woningalg.AANDEELPARTNER", in.AANDEELPARTNER},
        };
        std::string from;
        // Zero inputs are left out, and the comma is put before an item only once the text holds
        // one, so the list never starts with a separator.
        for (const auto& [name, value] : inputs)
            if (value != engine::Currency()) from += (from.empty() ? "" : ", ") + std::string(name) + " " + value.toString();
        throw engine::StoredValueError("De cijfers van het overzicht voor cliënt " + std::to_string(clientId) +
                                       " vallen buiten het bereik van een bedrag (" + from + ")");
    }
}

// The error is returned and not thrown; raising it is up to the caller.
engine::StoredValueError duplicateGeneralRecordError(std::int64_t clientId) {
    return engine::StoredValueError("Tabel Woningalg bevat meer dan één algemeen record voor cliënt " +
                                    std::to_string(clientId) +
                                    "; er hoort er één te zijn, en uit geen ervan wordt een cijfer gevormd");
}

}  // namespace woning::data
