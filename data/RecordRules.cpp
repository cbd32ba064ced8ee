/*
 * Judges single values for the field handlers: a checking rule returns when the value is
 * acceptable and throws ModuleError with the text for the user when it is not. The percentage
 * checks all read through wholePercentage, so the single limit and the sum round alike.
 */
#include "data/RecordRules.h"

#include "engine/Errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace woning::data::rules {

std::int64_t wholePercentage(engine::Currency percentage) { return percentage.roundedWhole(); }

void refuseAbove100(engine::Currency percentage, const char* message) {
    if (wholePercentage(percentage) > 100) throw engine::ModuleError(message);
}

void checkShare(engine::Currency proposed, engine::Currency otherHeld, const char* ownMessage) {
    // The own limit goes first: 120 beside 0 gets ownMessage, while 70 beside 40 passes here and
    // fails on the sum of 110.
    refuseAbove100(proposed, ownMessage);
    // Both readings lie within a few times 10^14, so the sum cannot overflow.
    if (wholePercentage(proposed) + wholePercentage(otherHeld) > 100) throw engine::ModuleError(SharesTooHigh);
}

void checkFiscalYear(std::optional<engine::Date> date, std::string_view belastingjaar) {
    const int year = date ? date->year() : engine::Date().year();
    char fourDigits[8];
    std::snprintf(fourDigits, sizeof fourDigits, "%04d", year);
    // Compared as text, so belastingjaar needs all four digits: "13" would refuse even a date in
    // 2013.
    if (belastingjaar == fourDigits) return;
    const std::string_view lastTwo =
        belastingjaar.size() >= 2 ? belastingjaar.substr(belastingjaar.size() - 2) : belastingjaar;
    throw engine::ModuleError(std::string(FiscalYearPrefix) + std::string(lastTwo));
}

bool isMonumentCategory(double category) {
    // nearbyint follows the default rounding mode, to nearest with halves to even.
    return std::isfinite(category) && std::nearbyint(category) == 2.0;
}

int fiscalYearNumber(std::string_view belastingjaar) {
    int year = 0;
    const char* end = belastingjaar.data() + belastingjaar.size();
    auto [ptr, ec] = std::from_chars(belastingjaar.data(), end, year);
    // from_chars stops at the first character that does not fit, so ptr must have reached the end:
    // "2013x" is refused.
    if (ec != std::errc() || ptr != end || year < 1 || year > 9999)
        throw engine::ModuleError("Ongeldig belastingjaar: " + std::string(belastingjaar));
    return year;
}

}  // namespace woning::data::rules
