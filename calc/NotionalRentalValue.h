#pragma once

#include "engine/Currency.h"
#include "engine/Date.h"

#include <cstdint>
#include <optional>

namespace woning::calc {

// The eigenwoningforfait of 2013 for a full year of full ownership, by the WOZ value as a whole
// number of euros: 0 up to 12,500 (negative values included), then 0.20 %, 0.35 %, 0.45 % and
// 0.60 % of the value in the brackets up to 25,000, 50,000, 75,000 and 1,040,000; above that
// 6,240 plus 1.55 % of the excess over 1,040,000, with no upper end. The cents are dropped
// (truncated to whole euros). Throws ConversionError when the amount leaves the currency range.
engine::Currency forfaitBracketAmount(std::int64_t wozEuros);

// Calendar days from first to last, both included (last - first + 1). Zero when last is the day
// before first, negative when it lies further before.
std::int64_t daysInPeriod(engine::Date first, engine::Date last);

// The first and last day a dwelling row covers: an empty VAN counts as 1 January and an empty
// TOT as 31 December of the fiscal year.
struct DwellingPeriod {
    engine::Date first;
    engine::Date last;
};
DwellingPeriod dwellingPeriod(std::optional<engine::Date> van, std::optional<engine::Date> tot, int fiscalYear);

// 366 in a leap year of the Gregorian calendar, otherwise 365.
int daysInFiscalYear(int year);

// True when the period's last day lies before its first (tot before van), empty dates read as
// dwellingPeriod reads them; tot equal to van is one day. Such a row has no notional rental value:
// the record rule refuses it at post and recalculation leaves its client alone.
bool isReversedPeriod(std::optional<engine::Date> van, std::optional<engine::Date> tot, int fiscalYear);

// FORFAIT of a dwelling row: the bracket amount f of the WOZ value (read as a whole number of
// euros, halves to the even neighbour) prorated by the days of the period and the percentage of
// entitlement: f × days × percGerecht ÷ (days in fiscal year × 100), formed exactly and
// truncated toward zero to whole euros. An empty van counts as 1 January and an empty tot as
// 31 December of the fiscal year. Nothing bounds the period: a reversed period gives a negative
// value, one longer than the year a value above f. Throws ConversionError on overflow.
engine::Currency notionalRentalValue(engine::Currency woz, engine::Currency percGerecht,
                                     std::optional<engine::Date> van, std::optional<engine::Date> tot, int fiscalYear);

}  // namespace woning::calc
