/*
 * Checks borrowingRule against worked amounts, from the sale of the old dwelling to the split of
 * the new debt over box 1 and box 3. Five functions each build one set of inputs; the first test
 * compares every intermediate figure for them, and the second changes one or two inputs at a time
 * and compares only the three end results. The last test repeats the rounding with amounts that do
 * not fit in 32 bits. Shares are percentages carried in the same Currency type, so eur(50) as a
 * share means half.
 */
#include "Money.h"
#include "calc/BorrowingRule.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace woning::calc {
namespace {

using engine::Currency;
using test::eur;

// The worked examples of the borrowing tab (amounts in euros, empty inputs 0).
BorrowingInputs movingUp() {
    // Surplus 300,000 - 5,000 - 200,000 = 95,000; acquisition 365,000, of which 35,000 is not
    // borrowed. That leaves a reserve of 60,000, and the repayment brings it to 58,000.
    BorrowingInputs in;
    in.OPBRENGST_EW_OUD = eur(300'000);
    in.VERKOOPKOSTEN_EW_OUD = eur(5'000);
    in.EW_SCHULD_OUD = eur(200'000);
    in.AANDEEL_EW_OUD = eur(100);
    in.AANKOOPPRIJS_EW_NIEUW = eur(350'000);
    in.AANKOOPKOSTEN_EW_NIEUW = eur(15'000);
    in.EW_SCHULD_NIEUW = eur(330'000);
    in.AFLOS_EW_SCHULD_NIEUW = eur(2'000);
    in.AANDEEL_EW_NIEUW = eur(100);
    return in;
}

BorrowingInputs halfShares() {
    // The odd euros make each half end in .5, which shows the direction of rounding on either
    // side: 97,001 / 2 becomes 48,500, but 310,001 / 2 becomes 155,001 and 280,001 / 2 becomes
    // 140,001.
    BorrowingInputs in;
    in.OPBRENGST_EW_OUD = eur(250'001);
    in.VERKOOPKOSTEN_EW_OUD = eur(3'000);
    in.EW_SCHULD_OUD = eur(150'000);
    in.AANDEEL_EW_OUD = eur(50);
    in.AANKOOPPRIJS_EW_NIEUW = eur(300'001);
    in.AANKOOPKOSTEN_EW_NIEUW = eur(10'000);
    in.EW_SCHULD_NIEUW = eur(280'001);
    in.AANDEEL_EW_NIEUW = eur(50);
    return in;
}

BorrowingInputs firstHome() {
    // Without an old dwelling the surplus is 0, so the 18,000 of own money makes the reserve
    // negative; it is not raised to 0, and the repayment takes it on to -19,000.
    BorrowingInputs in;
    in.AANKOOPPRIJS_EW_NIEUW = eur(200'000);
    in.AANKOOPKOSTEN_EW_NIEUW = eur(8'000);
    in.EW_SCHULD_NIEUW = eur(190'000);
    in.AFLOS_EW_SCHULD_NIEUW = eur(1'000);
    in.AANDEEL_EW_NIEUW = eur(100);
    return in;
}

BorrowingInputs lossOnSale() {
    // The sale falls 24,000 short of the old debt. The loss widens the room in box 1 to 260,000 +
    // 24,000 = 284,000, so the whole new debt of 260,000 fits.
    BorrowingInputs in;
    in.OPBRENGST_EW_OUD = eur(180'000);
    in.VERKOOPKOSTEN_EW_OUD = eur(4'000);
    in.EW_SCHULD_OUD = eur(200'000);
    in.AANDEEL_EW_OUD = eur(100);
    in.AANKOOPPRIJS_EW_NIEUW = eur(250'000);
    in.AANKOOPKOSTEN_EW_NIEUW = eur(10'000);
    in.EW_SCHULD_NIEUW = eur(260'000);
    in.AANDEEL_EW_NIEUW = eur(100);
    return in;
}

BorrowingInputs movingDown() {
    // The surplus of 95,000 nearly covers the acquisition of 105,000, so box 1 has room for only
    // 10,000 of the 50,000 borrowed and 40,000 goes to box 3.
    BorrowingInputs in;
    in.OPBRENGST_EW_OUD = eur(300'000);
    in.VERKOOPKOSTEN_EW_OUD = eur(5'000);
    in.EW_SCHULD_OUD = eur(200'000);
    in.AANDEEL_EW_OUD = eur(100);
    in.AANKOOPPRIJS_EW_NIEUW = eur(100'000);
    in.AANKOOPKOSTEN_EW_NIEUW = eur(5'000);
    in.EW_SCHULD_NIEUW = eur(50'000);
    in.AFLOS_EW_SCHULD_NIEUW = eur(5'000);
    in.AANDEEL_EW_NIEUW = eur(100);
    return in;
}

// Takes the inputs by value and returns the changed copy, so a variation never affects another
// case. The change must take its argument by reference, as the lambdas below do with auto&, or it
// would have no effect.
template <typename Change>
BorrowingInputs with(BorrowingInputs in, Change change) {
    change(in);
    return in;
}

TEST(BorrowingRule, WorkedExamplesWithTheirIntermediateFigures) {
    struct Case {
        const char* name;
        BorrowingInputs in;
        // Whole euros, in the order in which the loop below compares them with the fields of the
        // result. The cases are filled by position, so a new figure has to be added at the same
        // place in every row.
        std::int64_t s, ov, k, d, x, e, r, z, box1, box3, reserve;
    };
    const Case cases[] = {
        {"A moving up", movingUp(), 95'000, 95'000, 365'000, 330'000, 330'000, 35'000, 60'000, 270'000, 270'000, 60'000,
         58'000},
        // 48,500.5 truncated for the sold dwelling; 155,000.5 and 140,000.5 rounded up for the new one.
        {"B half shares", halfShares(), 97'001, 48'500, 155'001, 140'001, 140'001, 15'000, 33'500, 106'501, 106'501,
         33'500, 33'500},
        {"C first home", firstHome(), 0, 0, 208'000, 190'000, 190'000, 18'000, -18'000, 208'000, 190'000, 0, -19'000},
        {"D loss on sale", lossOnSale(), -24'000, -24'000, 260'000, 260'000, 260'000, 0, -24'000, 284'000, 260'000, 0,
         -24'000},
        {"E moving down", movingDown(), 95'000, 95'000, 105'000, 50'000, 50'000, 55'000, 40'000, 10'000, 10'000, 40'000,
         35'000},
    };
    for (const Case& c : cases) {
        BorrowingFigures f = borrowingRule(c.in);
        // EXPECT lets the remaining figures be checked after a mismatch, and the case name in the
        // message tells which example failed. The first figure that differs usually points at the
        // step that changed, since later ones build on it.
        EXPECT_EQ(f.surplus, eur(c.s)) << c.name;
        EXPECT_EQ(f.ownersSurplus, eur(c.ov)) << c.name;
        EXPECT_EQ(f.acquisition, eur(c.k)) << c.name;
        EXPECT_EQ(f.newDebt, eur(c.d)) << c.name;
        // Equal to the new debt in all five examples, because none borrows more than the
        // acquisition costs; the variation with a debt of 380,000 covers the other side.
        EXPECT_EQ(f.financed, eur(c.x)) << c.name;
        EXPECT_EQ(f.paidOwnMoney, eur(c.e)) << c.name;
        EXPECT_EQ(f.reserve, eur(c.r)) << c.name;
        EXPECT_EQ(f.roomInBox1, eur(c.z)) << c.name;
        EXPECT_EQ(f.BOX1_SCHULD, eur(c.box1)) << c.name;
        // In each example the two box amounts add up to newDebt: 270,000 + 60,000 = 330,000 for
        // the first.
        EXPECT_EQ(f.BOX3_SCHULD, eur(c.box3)) << c.name;
        EXPECT_EQ(f.EW_RESERVE_EINDJAAR, eur(c.reserve)) << c.name;
    }
}

TEST(BorrowingRule, VariationsOnTheExamples) {
    struct Case {
        const char* name;
        BorrowingInputs in;
        std::int64_t box1, box3, reserve;
    };
    // Debt above the acquisition costs of 365,000 does not count as financing: with 380,000 no own
    // money is paid, so the reserve stays 95,000 - 2,000 = 93,000 and the excess lands in box 3.
    // With an earlier reserve of 400,000 the total of 495,000 exceeds those costs, and the room in
    // box 1 stops at 0 instead of going negative.
    const Case cases[] = {
        {"every input empty", BorrowingInputs{}, 0, 0, 0},
        {"new share empty: only the reserve remains", with(movingUp(), [](auto& in) { in.AANDEEL_EW_NIEUW = {}; }), 0,
         0, 93'000},
        {"new share empty, no surplus: the reserve stays negative",
         with(lossOnSale(),
              [](auto& in) {
                  // An empty share brings the new dwelling's costs and debt to 0, but the
                  // repayment still counts: -24,000 - 1,000 = -25,000.
                  in.AANDEEL_EW_NIEUW = {};
                  in.AFLOS_EW_SCHULD_NIEUW = eur(1'000);
              }),
         0, 0, -25'000},
        {"new debt above the acquisition costs", with(movingUp(), [](auto& in) { in.EW_SCHULD_NIEUW = eur(380'000); }),
         270'000, 110'000, 93'000},
        {"new debt equal to the acquisition costs keeps the whole reserve",
         with(movingUp(), [](auto& in) { in.EW_SCHULD_NIEUW = eur(365'000); }), 270'000, 95'000, 93'000},
        {"reserve at least the acquisition costs: all debt in box 3",
         with(movingUp(), [](auto& in) { in.EWR_VERLEDEN = eur(400'000); }), 0, 330'000, 458'000},
        {"repayment beyond the reserve after a surplus: 0",
         with(movingDown(), [](auto& in) { in.AFLOS_EW_SCHULD_NIEUW = eur(45'000); }), 10'000, 40'000, 0},
        {"a repayment changes only the reserve",
         with(movingUp(), [](auto& in) { in.AFLOS_EW_SCHULD_NIEUW = eur(10'000); }), 270'000, 60'000, 50'000},
        {"improvement costs and debts count with the new dwelling",
         with(firstHome(),
              [](auto& in) {
                  // Costs become 228,000 and debt 205,000, so 23,000 is own money; with the
                  // repayment of 1,000 the reserve is -24,000.
                  in.KOSTEN_VERB_EW_NIEUW = eur(20'000);
                  in.SCHULD_VERB_EW_NIEUW = eur(15'000);
              }),
         205'000, 0, -24'000},
        // A loss's owner part is truncated toward zero, not rounded down: -12,000.5 gives -12,000.
        {"half a loss",
         with(lossOnSale(),
              [](auto& in) {
                  // One euro more of old debt makes the loss 24,001, an odd amount whose half has
                  // a fraction to drop. Only the old share is halved; the new dwelling still
                  // counts in full.
                  in.EW_SCHULD_OUD = eur(200'001);
                  in.AANDEEL_EW_OUD = eur(50);
              }),
         260'000, 0, -12'000},
    };
    for (const Case& c : cases) {
        BorrowingFigures f = borrowingRule(c.in);
        EXPECT_EQ(f.BOX1_SCHULD, eur(c.box1)) << c.name;
        EXPECT_EQ(f.BOX3_SCHULD, eur(c.box3)) << c.name;
        EXPECT_EQ(f.EW_RESERVE_EINDJAAR, eur(c.reserve)) << c.name;
    }
}

TEST(BorrowingRule, OwnersPartsAboveTheThirtyTwoBitRange) {
    // Half of 6,000,000,001 is above 2,147,483,647, so a rounding step that went through a 32-bit
    // integer would fail here. The old dwelling's inputs are still empty, which leaves only the
    // new one's parts to be rounded up.
    BorrowingInputs in;
    in.AANKOOPPRIJS_EW_NIEUW = eur(6'000'000'001);
    in.EW_SCHULD_NIEUW = eur(5'000'000'001);
    in.AANDEEL_EW_NIEUW = eur(50);
    BorrowingFigures f = borrowingRule(in);
    EXPECT_EQ(f.acquisition, eur(3'000'000'001));
    EXPECT_EQ(f.newDebt, eur(2'500'000'001));
    EXPECT_EQ(f.BOX1_SCHULD, eur(2'500'000'001));
    EXPECT_EQ(f.BOX3_SCHULD, eur(0));
    EXPECT_EQ(f.EW_RESERVE_EINDJAAR, eur(-500'000'000));

    // Adds a sale without costs or old debt to the same inputs. Half of 10,000,000,001 is cut to
    // 5,000,000,000, more than the acquisition of 3,000,000,001, so all new debt moves to box 3.
    // The reserve is that surplus less the 500,000,000 of own money.
    in.OPBRENGST_EW_OUD = eur(10'000'000'001);
    in.AANDEEL_EW_OUD = eur(50);
    f = borrowingRule(in);
    EXPECT_EQ(f.ownersSurplus, eur(5'000'000'000));
    EXPECT_EQ(f.BOX1_SCHULD, eur(0));
    EXPECT_EQ(f.BOX3_SCHULD, eur(2'500'000'001));
    EXPECT_EQ(f.EW_RESERVE_EINDJAAR, eur(4'500'000'000));
}

}  // namespace
}  // namespace woning::calc
