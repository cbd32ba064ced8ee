/*
 * Checks how overviewFigures turns eight amounts into the figures of the overview: subtotals of
 * incomes and costs, their balance, and the division of balance and deduction between declarant
 * and partner by percentage. The tables pair inputs with five expected figures, which
 * expectFigures compares; the two subtotals have a test of their own. The function is called with
 * plain values, so the cases are independent of each other.
 */
#include "Money.h"
#include "calc/OverviewFigures.h"

#include <gtest/gtest.h>

namespace woning::calc {
namespace {

using engine::Currency;
using test::eur;
using test::ticks;

struct Expected {
    Currency eindtotaal;
    Currency belpl;
    Currency partner;
    Currency aftrekBelpl;
    Currency aftrekPartner;
};

// The case name is added to each check because the tables run in a loop, where the line of a
// failure would not tell which case it was.
void expectFigures(const OverviewFigures& f, const Expected& e, const char* name) {
    EXPECT_EQ(f.CALC_EINDTOTAAL, e.eindtotaal) << name;
    EXPECT_EQ(f.CALC_AANDEELBELPL, e.belpl) << name;
    EXPECT_EQ(f.CALC_AANDEELPARTNER, e.partner) << name;
    EXPECT_EQ(f.CALC_AFTREK_EWSCHULD_BPL, e.aftrekBelpl) << name;
    EXPECT_EQ(f.CALC_AFTREK_EWSCHULD_PAR, e.aftrekPartner) << name;
}

// The order must match the fields of OverviewInputs, which are filled by position. The eight
// parameters share one type, so two swapped arguments would still compile.
OverviewInputs inputs(Currency ff1, Currency ff2, Currency kap, Currency verhuur, Currency kosten1, Currency kosten2,
                      Currency belpl, Currency partner) {
    return {ff1, ff2, kap, verhuur, kosten1, kosten2, belpl, partner};
}

// Incomes are 2,707 + 450 + 1,000 + 500.0001 = 4,657.0001 and costs 1,200 + 300.0001 = 1,500.0001.
// The subtotals keep their four decimals, and the balance is exactly 3,157.
TEST(OverviewFigures, SubtotalsAddTheIncomesAndTheCosts) {
    OverviewFigures f = overviewFigures(
        inputs(eur(2'707), eur(450), eur(1'000), ticks(5'000'001), eur(1'200), ticks(3'000'001), eur(50), eur(50)));
    EXPECT_EQ(f.CALC_SUB1, ticks(46'570'001));
    EXPECT_EQ(f.CALC_SUB2, ticks(15'000'001));
    EXPECT_EQ(f.CALC_EINDTOTAAL, ticks(31'570'000));
}

TEST(OverviewFigures, SplitsTheBalanceAndTheDeductionAsTheWorkedExamples) {
    struct Case {
        const char* name;
        OverviewInputs in;
        Expected out;
    };
    // Shares are rounded down to whole euros, so a negative one moves away from zero: half of
    // -7,851 is -3,925.5 and becomes -3,926. Twice that would exceed the balance, so the partner
    // gets the remainder, -3,925. Half of 3,157 becomes 1,578 twice and leaves a euro over. The
    // deduction starts from the rental values less the costs, without the other incomes: 3,157 -
    // 1,500 = 1,657, of which half is 828.
    const Case cases[] = {
        {"negative balance, even",
         inputs(eur(1'800), {}, {}, {}, eur(9'650), {}, eur(50), eur(50)),
         {eur(-7'850), eur(-3'925), eur(-3'925), {}, {}}},
        {"negative balance, odd: partner capped",
         inputs(eur(1'800), {}, {}, {}, eur(9'651), {}, eur(50), eur(50)),
         {eur(-7'851), eur(-3'926), eur(-3'925), {}, {}}},
        {"70 / 30 of -1,001: partner capped",
         inputs({}, {}, {}, {}, eur(1'001), {}, eur(70), eur(30)),
         {eur(-1'001), eur(-701), eur(-300), {}, {}}},
        {"positive balance, odd: a euro unassigned",
         inputs(eur(2'707), eur(450), eur(1'000), eur(500), eur(1'200), eur(300), eur(50), eur(50)),
         {eur(3'157), eur(1'578), eur(1'578), eur(828), eur(828)}},
        {"declarant alone",
         inputs(eur(2'707), eur(450), eur(1'000), eur(500), eur(1'200), eur(300), eur(100), {}),
         {eur(3'157), eur(3'157), {}, eur(1'657), {}}},
        {"60 / 40",
         inputs(eur(6'240), {}, {}, {}, eur(2'000), {}, eur(60), eur(40)),
         {eur(4'240), eur(2'544), eur(1'696), eur(2'544), eur(1'696)}},
        {"shares with decimals",
         inputs(eur(1'800), {}, {}, {}, eur(1'200), {}, ticks(333'333), ticks(666'667)),
         {eur(600), eur(199), eur(400), eur(199), eur(400)}},
    };
    for (const Case& c : cases) expectFigures(overviewFigures(c.in), c.out, c.name);
}

TEST(OverviewFigures, EdgeCasesOfSharesCapAndDeductions) {
    struct Case {
        const char* name;
        OverviewInputs in;
        Expected out;
    };
    // The cap applies to the partner's share of the balance, not to the deduction: 80 / 80 of
    // 1,000 gives shares of 800 and 200 but deductions of 800 twice. Since the partner gets the
    // balance less the declarant's share, the result can carry cents (-1,000.0002 + 501 =
    // -499.0002) or change sign (1,000 - 1,500 = -500). A deduction does not go below zero,
    // whether the costs exceed the rental values or the percentage is negative.
    const Case cases[] = {
        {"empty shares", inputs(eur(1'800), {}, eur(300), {}, eur(100), {}, {}, {}), {eur(2'000), {}, {}, {}, {}}},
        {"zero balance", inputs(eur(1'000), {}, {}, {}, eur(1'000), {}, eur(50), eur(50)), {{}, {}, {}, {}, {}}},
        {"whole share of a negative balance",
         inputs({}, {}, {}, {}, eur(1'000), {}, eur(60), eur(40)),
         {eur(-1'000), eur(-600), eur(-400), {}, {}}},
        {"cents of a positive share dropped",
         inputs(ticks(10'009'999), {}, {}, {}, {}, {}, eur(50), eur(50)),
         {ticks(10'009'999), eur(500), eur(500), eur(500), eur(500)}},
        {"cents of a negative share round away: partner capped",
         inputs({}, {}, {}, {}, ticks(10'000'002), {}, eur(50), eur(50)),
         {ticks(-10'000'002), eur(-501), ticks(-4'990'002), {}, {}}},
        // Each share is rounded to four decimals first, halves to even: 50 % of -1,000.0001 is
        // -500.00005, which becomes -500.0000 and so needs no rounding to whole euros.
        {"half a ten-thousandth rounds to even",
         inputs({}, {}, {}, {}, ticks(10'000'001), {}, eur(50), eur(50)),
         {ticks(-10'000'001), eur(-500), eur(-500), {}, {}}},
        // 33.3333 % of 3,000.003 is 999.99999999, which four decimals make 1,000.
        {"share rounded to four decimals before the euros",
         inputs(ticks(30'000'030), {}, {}, {}, {}, {}, ticks(333'333), {}),
         {ticks(30'000'030), eur(1'000), {}, eur(1'000), {}}},
        {"shares above 100 % of an income: partner capped",
         inputs(eur(1'000), {}, {}, {}, {}, {}, eur(80), eur(80)),
         {eur(1'000), eur(800), eur(200), eur(800), eur(800)}},
        {"shares above 100 % of a deduction: partner capped",
         inputs({}, {}, {}, {}, eur(1'000), {}, eur(80), eur(80)),
         {eur(-1'000), eur(-800), eur(-200), {}, {}}},
        {"declarant alone above 100 %: partner takes the difference",
         inputs(eur(1'000), {}, {}, {}, {}, {}, eur(150), {}),
         {eur(1'000), eur(1'500), eur(-500), eur(1'500), {}}},
        {"negative share percentage",
         inputs(ticks(10'050'000), {}, {}, {}, {}, {}, eur(-10), eur(100)),
         {ticks(10'050'000), eur(-101), eur(1'005), {}, eur(1'005)}},
        {"costs above the rental values: no deduction, incomes stay out of the base",
         inputs(eur(1'000), {}, eur(5'000), eur(500), eur(2'000), {}, eur(50), eur(50)),
         {eur(4'500), eur(2'250), eur(2'250), {}, {}}},
        {"ground lease costs count against the rental values",
         inputs(eur(1'000), eur(500), {}, {}, {}, eur(1'499), eur(100), {}),
         {eur(1), eur(1), {}, eur(1), {}}},
    };
    for (const Case& c : cases) expectFigures(overviewFigures(c.in), c.out, c.name);
}

}  // namespace
}  // namespace woning::calc
