#pragma once

#include "engine/Currency.h"
#include "engine/Date.h"

#include <optional>
#include <string>
#include <string_view>

// The single-record rules of the data module as plain functions over values, so the field
// handlers only read their fields and every rule is testable without a table.
namespace woning::data::rules {

inline constexpr char PercGerechtTooHigh[] = "Percentage gerechtigdheid kan niet groter dan 100 % zijn";
inline constexpr char PercentageTooHigh[] = "Percentage kan niet groter dan 100 % zijn";
inline constexpr char BelastingplichtigeTooHigh[] = "Belastingplichtige: Percentage kan niet groter dan 100 % zijn";
inline constexpr char PartnerTooHigh[] = "Partner: Percentage kan niet groter dan 100 % zijn";
inline constexpr char SharesTooHigh[] = "Percentage Belastingplichtige + Partner samen kan niet groter dan 100 % zijn";
inline constexpr char FiscalYearPrefix[] = "Het jaar moet gelijk zijn aan het belastingjaar: ";
inline constexpr char PeriodReversed[] = "De datum T/M kan niet voor de datum VAN liggen";
// Line feed then carriage return, twice, as the reminder has always been laid out.
inline constexpr char MonumentReminder[] =
    "Vergeet niet eventueel de PGA :\n\rAftrek monumenten woning in te vullen !\n\r";

// A percentage as the limits read it: rounded to the nearest whole number, halves to the even
// neighbour (100.5 reads as 100, 100.6 as 101); an empty field is handed over as 0.
std::int64_t wholePercentage(engine::Currency percentage);

// Throws engine::ModuleError(message) when the percentage reads above 100, however large it is.
// Negative percentages pass.
void refuseAbove100(engine::Currency percentage, const char* message);

// The share rule of one of the two shares: first its own limit (ownMessage), then the sum of the
// proposed share and the share the other field holds, both read as whole numbers, at most 100
// (SharesTooHigh).
void checkShare(engine::Currency proposed, engine::Currency otherHeld, const char* ownMessage);

// Throws engine::ModuleError("Het jaar moet gelijk zijn aan het belastingjaar: " + the last two
// characters of belastingjaar) unless the date's four-digit year is belastingjaar. A cleared date
// (nullopt) counts as the zero date's year 1899 and is refused the same way.
void checkFiscalYear(std::optional<engine::Date> date, std::string_view belastingjaar);

// True for a dwelling category that reads as the whole number 2 (halves to even).
bool isMonumentCategory(double category);

// The fiscal year as a number; throws engine::ModuleError when the text is not a year.
int fiscalYearNumber(std::string_view belastingjaar);

}  // namespace woning::data::rules
