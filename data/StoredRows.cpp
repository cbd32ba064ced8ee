#include "data/StoredRows.h"

#include "calc/NotionalRentalValue.h"
#include "data/RecordRules.h"

namespace woning::data {

std::optional<std::string> periodRefusal(std::optional<engine::Date> van, std::optional<engine::Date> tot,
                                         int fiscalYear) {
    // The record rules refuse such dates when typed; a row stored by another program would give
    // a negative value, or one for years beside this one (0001 to 9999: 18 million).
    if (calc::isReversedPeriod(van, tot, fiscalYear)) return std::string(rules::PeriodReversed);
    const calc::DwellingPeriod period = calc::dwellingPeriod(van, tot, fiscalYear);
    if (period.first.year() != fiscalYear || period.last.year() != fiscalYear) {
        const std::string year = std::to_string(fiscalYear);
        return std::string(rules::FiscalYearPrefix) + year.substr(year.size() >= 2 ? year.size() - 2 : 0);
    }
    return std::nullopt;
}

std::string refusedPeriodText(std::string_view refusal, std::string_view description, std::optional<engine::Date> van,
                              std::optional<engine::Date> tot, int fiscalYear) {
    const calc::DwellingPeriod period = calc::dwellingPeriod(van, tot, fiscalYear);
    return std::string(refusal) + " (woning '" + std::string(description) + "': VAN " + period.first.toLongText() +
           ", TOT " + period.last.toLongText() + ")";
}

engine::Currency dwellingForfait(engine::Currency woz, engine::Currency percGerecht, std::optional<engine::Date> van,
                                 std::optional<engine::Date> tot, int fiscalYear, std::string_view description,
                                 std::int64_t clientId) {
    try {
        return calc::notionalRentalValue(woz, percGerecht, van, tot, fiscalYear);
    } catch (const engine::ConversionError&) {
        throw engine::StoredValueError("FORFAIT van woning '" + std::string(description) + "' in tabel Woning, cliënt " +
                                       std::to_string(clientId) +
                                       ", valt buiten het bereik van een bedrag (WOZ " + woz.toString() +
                                       ", PERC_GERECHT " + percGerecht.toString() + ")");
    }
}

engine::StoredValueError duplicateGeneralRecordError(std::int64_t clientId) {
    return engine::StoredValueError("Tabel Woningalg bevat meer dan één algemeen record voor cliënt " +
                                    std::to_string(clientId) +
                                    "; er hoort er één te zijn, en uit geen ervan wordt een cijfer gevormd");
}

}  // namespace woning::data
