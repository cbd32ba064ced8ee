/*
 * Checks the calculation of a dwelling's notional rental value, from its parts to the whole. The
 * WOZ value selects a bracket amount, which is scaled by the days of the period over the days of
 * the fiscal year and by the entitlement percentage, then cut to whole euros. The parts are tested
 * first: bracket amount, day count, reversed-period check and length of the year. The last tests
 * combine them. The functions are called with plain values, so the tests share no state and can
 * run in any order.
 */
#include "Money.h"
#include "calc/NotionalRentalValue.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace woning::calc {
namespace {

using engine::Currency;
using engine::Date;
using test::eur;
using test::ticks;

// Takes the day first, unlike Date::fromYmd. The default year is the fiscal year that the tables
// below pass.
Date d(int day, int month, int year = 2013) { return Date::fromYmd(year, month, day); }

TEST(ForfaitBracketAmount, FollowsTheBracketsAndTheirBoundaries) {
    struct Case {
        std::int64_t woz;
        std::int64_t euros;
    };
    // Up to 1,040,000 the rate applies to the whole amount, not to the slice within a bracket:
    // 12,501 at 0.20 % gives 25, 25,001 at 0.35 % gives 87, 50,001 at 0.45 % gives 225 and 75,001
    // at 0.60 % gives 450. Above that, 1.55 % of the excess is added to 6,240: for 1,500,000 that
    // is 6,240 + 7,130 = 13,370. Negative amounts, down to the smallest integer, give 0.
    const Case cases[] = {
        {std::numeric_limits<std::int64_t>::min(), 0},
        {-500'000, 0},
        {0, 0},
        {12'500, 0},
        {12'501, 25},
        {25'000, 50},
        {25'001, 87},
        {45'678, 159},  // 159.873: the cents are dropped
        {50'000, 175},
        {50'001, 225},
        {75'000, 337},
        {75'001, 450},
        {300'000, 1'800},
        {1'040'000, 6'240},
        // The top bracket continues from 6,240: no jump at 1,040,001 and no upper end.
        {1'040'001, 6'240},
        {1'500'000, 13'370},
        {999'999'999, 15'490'119},
        {1'000'000'000, 15'490'120},
        {100'000'000'000, 1'549'990'120},
    };
    for (const Case& c : cases) EXPECT_EQ(forfaitBracketAmount(c.woz), eur(c.euros)) << "WOZ " << c.woz;
}

TEST(ForfaitBracketAmount, RefusesAnAmountOutsideTheCurrencyRange) {
    // Currency counts ten-thousandths in 64 bits. The top bracket makes about 1.4 × 10^17 euros of
    // this amount, over a hundred times what fits.
    EXPECT_THROW(forfaitBracketAmount(std::numeric_limits<std::int64_t>::max()), engine::ConversionError);
}

TEST(DaysInPeriod, CountsBothEndsAndGoesNegativeWhenReversed) {
    struct Case {
        Date first;
        Date last;
        std::int64_t days;
    };
    // The count is last minus first plus one. So a last day one day before the first gives 0, not
    // -1, and 31 December back to 1 January of the same year gives -364 + 1 = -363.
    const Case cases[] = {
        {d(1, 1), d(31, 12), 365},
        {d(1, 1), d(30, 6), 181},
        {d(1, 7), d(31, 12), 184},
        {d(1, 6), d(1, 6), 1},
        {d(2, 6), d(1, 6), 0},
        {d(31, 12), d(1, 1), -363},
        {d(1, 1, 2012), d(31, 12, 2012), 366},
        {d(30, 12, 1899), d(1, 1, 1900), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(daysInPeriod(c.first, c.last), c.days) << c.first.toLongText() << " - " << c.last.toLongText();
}

TEST(IsReversedPeriod, RefusesOnlyALastDayBeforeTheFirstWithEmptyDatesAsTheYearsEnds) {
    const std::optional<Date> none;
    struct Case {
        const char* name;
        std::optional<Date> van;
        std::optional<Date> tot;
        bool reversed;
    };
    // With fiscal year 2013 a missing start is compared as 1 January 2013 and a missing end as 31
    // December 2013. An end of 31-12-2012 without a start is therefore reversed, while a start of
    // 31-12-2013 without an end is a period of one day.
    const Case cases[] = {
        {"hele jaar", d(1, 1), d(31, 12), false},
        {"een dag", d(1, 6), d(1, 6), false},
        {"een dag terug", d(2, 6), d(1, 6), true},
        {"getypt als 01-06-13 na 01-07-13", d(1, 7), d(1, 6), true},
        {"jaren terug", d(31, 12), d(1, 1, 2012), true},
        {"beide leeg", none, none, false},
        {"geen begindatum", none, d(1, 1), false},
        {"geen einddatum", d(31, 12), none, false},
        {"geen begindatum, einde voor het jaar", none, d(31, 12, 2012), true},
        {"geen einddatum, begin na het jaar", d(1, 1, 2014), none, true},
    };
    for (const Case& c : cases) EXPECT_EQ(isReversedPeriod(c.van, c.tot, 2013), c.reversed) << c.name;
}

TEST(DaysInFiscalYear, KnowsTheGregorianLeapYears) {
    EXPECT_EQ(daysInFiscalYear(2013), 365);
    EXPECT_EQ(daysInFiscalYear(2012), 366);
    EXPECT_EQ(daysInFiscalYear(2000), 366);
    // Divisible by 100 but not by 400, so not a leap year, unlike 2000.
    EXPECT_EQ(daysInFiscalYear(1900), 365);
}

TEST(NotionalRentalValue, ProratesByDaysAndEntitlementAndTruncates) {
    struct Case {
        const char* name;
        Currency woz;
        Currency perc;
        std::optional<Date> van;
        std::optional<Date> tot;
        std::int64_t forfait;
    };
    // The first half gives 1,800 × 181 ÷ 365 = 892.6, so 892, and the second half 907; together a
    // euro less than the full year. Cutting goes toward zero, so -1,790.1 becomes -1,790. The WOZ
    // rounding shows only near a euro boundary: 300,166 gives 1,800.996, but 300,167 would give
    // 1,801.
    const Case cases[] = {
        {"full year", eur(300'000), eur(100), d(1, 1), d(31, 12), 1'800},
        {"first half", eur(300'000), eur(100), d(1, 1), d(30, 6), 892},
        {"second half", eur(300'000), eur(100), d(1, 7), d(31, 12), 907},
        {"half share", eur(300'000), eur(50), d(1, 1), d(31, 12), 900},
        {"nine months half share", eur(450'000), eur(50), d(1, 4), d(31, 12), 1'017},
        {"242 days at 75 %", eur(250'000), eur(75), d(1, 2), d(30, 9), 745},
        {"top bracket", eur(1'500'000), eur(100), d(1, 1), d(31, 12), 13'370},
        {"cents of the bracket dropped", eur(45'678), eur(100), d(1, 1), d(31, 12), 159},
        {"one day", eur(300'000), eur(100), d(1, 6), d(1, 6), 4},
        // 1,800 × 219 ÷ 365 is exactly 1,080; a floating-point ratio lands just below it.
        {"219 days exactly", eur(300'000), eur(100), d(1, 1), d(7, 8), 1'080},
        {"zero days", eur(300'000), eur(100), d(2, 6), d(1, 6), 0},
        {"reversed period truncated toward zero", eur(300'000), eur(100), d(31, 12), d(1, 1), -1'790},
        {"period longer than the year", eur(300'000), eur(100), d(1, 1), d(31, 12, 2014), 3'600},
        {"entitlement with decimals", eur(300'000), ticks(333'333), d(1, 1), d(31, 12), 599},
        {"empty entitlement", eur(300'000), Currency(), d(1, 1), d(31, 12), 0},
        {"empty WOZ", Currency(), eur(100), d(1, 1), d(31, 12), 0},
        // WOZ read as whole euros, halves to even: x.50 goes to the even neighbour.
        {"WOZ 300,000.50", ticks(3'000'005'000), eur(100), d(1, 1), d(31, 12), 1'800},
        {"WOZ 300,001.50", ticks(3'000'015'000), eur(100), d(1, 1), d(31, 12), 1'800},
        {"WOZ 12,500.50 stays in the lowest bracket", ticks(125'005'000), eur(100), d(1, 1), d(31, 12), 0},
        {"WOZ 300,166.50 reads 300,166", ticks(3'001'665'000), eur(100), d(1, 1), d(31, 12), 1'800},
        {"WOZ 300,333.50 reads 300,334", ticks(3'003'335'000), eur(100), d(1, 1), d(31, 12), 1'802},
        // An empty date counts as the first or last day of the fiscal year.
        {"empty VAN", eur(300'000), eur(100), std::nullopt, d(30, 6), 892},
        {"empty TOT", eur(300'000), eur(100), d(1, 7), std::nullopt, 907},
        {"both dates empty", eur(300'000), eur(100), std::nullopt, std::nullopt, 1'800},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notionalRentalValue(c.woz, c.perc, c.van, c.tot, 2013), eur(c.forfait)) << c.name;
}

TEST(NotionalRentalValue, UsesTheDaysOfALeapFiscalYear) {
    EXPECT_EQ(notionalRentalValue(eur(300'000), eur(100), std::nullopt, std::nullopt, 2012), eur(1'800));
    // 1 January to 30 June has 182 days in 2012: 1,800 × 182 ÷ 366 = 895.08. Dividing by 365 would
    // give 897.
    EXPECT_EQ(notionalRentalValue(eur(300'000), eur(100), d(1, 1, 2012), d(30, 6, 2012), 2012), eur(895));
}

TEST(NotionalRentalValue, RefusesAProductOutsideTheCurrencyRange) {
    // The WOZ and its bracket amount still fit in a Currency; the huge percentage and the period
    // of thousands of years push the product out of range.
    Currency hugeWoz = Currency::fromRaw(std::numeric_limits<std::int64_t>::max() / 2);
    Currency hugePercentage = Currency::fromRaw(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(notionalRentalValue(hugeWoz, hugePercentage, d(1, 1, 1), d(31, 12, 9999), 2013),
                 engine::ConversionError);
}

}  // namespace
}  // namespace woning::calc
