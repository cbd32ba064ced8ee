#include "calc/NotionalRentalValue.h"

#include "calc/ExactArithmetic.h"

namespace woning::calc {

namespace {

// A bracket: from its lower bound on (inclusive), base + rate × (woz - offset), the rate in
// ten-thousandths. The top bracket continues the 0.60 % bracket at 6,240 without a jump.
struct Bracket {
    std::int64_t from;
    std::int64_t baseEuros;
    std::int64_t rateTicks;
    std::int64_t offset;
};

constexpr Bracket brackets[] = {
    {1'040'001, 6'240, 155, 1'040'000}, {75'001, 0, 60, 0}, {50'001, 0, 45, 0}, {25'001, 0, 35, 0}, {12'501, 0, 20, 0},
};

}  // namespace

engine::Currency forfaitBracketAmount(std::int64_t wozEuros) {
    for (const Bracket& bracket : brackets) {
        if (wozEuros < bracket.from) continue;
        // woz × rate is a whole number of ticks, so the amount is exact before the cents go.
        Wide ticks = static_cast<Wide>(bracket.baseEuros) * engine::Currency::Scale +
                     static_cast<Wide>(wozEuros - bracket.offset) * bracket.rateTicks;
        Wide euros = divideRounded(ticks, engine::Currency::Scale, Rounding::TowardZero);
        return currencyFromWhole(euros);
    }
    return engine::Currency();
}

std::int64_t daysInPeriod(engine::Date first, engine::Date last) {
    return static_cast<std::int64_t>(last.serial()) - first.serial() + 1;
}

DwellingPeriod dwellingPeriod(std::optional<engine::Date> van, std::optional<engine::Date> tot, int fiscalYear) {
    return {van ? *van : engine::Date::fromYmd(fiscalYear, 1, 1),
            tot ? *tot : engine::Date::fromYmd(fiscalYear, 12, 31)};
}

bool isReversedPeriod(std::optional<engine::Date> van, std::optional<engine::Date> tot, int fiscalYear) {
    const DwellingPeriod period = dwellingPeriod(van, tot, fiscalYear);
    return period.last < period.first;
}

int daysInFiscalYear(int year) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

engine::Currency notionalRentalValue(engine::Currency woz, engine::Currency percGerecht,
                                     std::optional<engine::Date> van, std::optional<engine::Date> tot, int fiscalYear) {
    const DwellingPeriod period = dwellingPeriod(van, tot, fiscalYear);
    engine::Currency amount = forfaitBracketAmount(woz.roundedWhole());

    // The amount is whole euros and the percentage a tick count, so
    // euros = amount × days × pct ÷ (days in year × 100 × 10,000), one exact quotient instead of
    // a floating-point ratio that can land just below a whole euro (219 days of 1,800 is 1,080).
    Wide numerator = checkedMultiply(checkedMultiply(amount.truncated(), daysInPeriod(period.first, period.last)),
                                     percGerecht.raw());
    Wide denominator = static_cast<Wide>(daysInFiscalYear(fiscalYear)) * 100 * engine::Currency::Scale;
    Wide euros = divideRounded(numerator, denominator, Rounding::TowardZero);
    return currencyFromWhole(euros);
}

}  // namespace woning::calc
