/*
 * Tests the Wide integer type and the helpers built on it: rounded division, checked
 * multiplication, narrowing to 64 bits and the scaling of doubles. Results beyond 64 bits are
 * turned into text by decimal() and compared with literals. The scaling is also compared, over
 * many random doubles, with a slower calculation that uses only wide integers and one division.
 */
#include "engine/Errors.h"
#include "engine/WideInteger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace woning::engine {
namespace {

#ifdef WONING_PORTABLE_WIDE
// Stops the build if the macro is set but the header still picked another type, as the tests would
// then pass without touching the portable one.
static_assert(wideIsPortable, "the portable build must exercise the portable type");
#endif

constexpr std::int64_t maxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minRaw = std::numeric_limits<std::int64_t>::min();

// Decimal digits of a wide value, so that expectations beyond 64 bits can be written as literals.
std::string decimal(Wide value) {
    // The loop below yields no digits for zero.
    if (value == 0) return "0";
    const bool negative = value < 0;
    std::string digits;
    while (value != 0) {
        Wide digit = value % 10;
        // The remainder has the sign of the value, so each digit is negated on its own. Negating
        // the whole value first would overflow for -2^127, which has no positive counterpart. For
        // -42 the digits 2 and 4 are put in front in turn, and the sign follows at the end.
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<std::int64_t>(digit < 0 ? -digit : digit)));
        value = value / 10;
    }
    return negative ? "-" + digits : digits;
}

// 2^127 - 1, formed without passing through an overflow.
Wide wideMax() {
    const Wide twoTo63 = Wide(maxRaw) + 1;
    // 2^63 squared is 2^126; less 1, doubled and plus 1 gives 2^127 - 1, and no step in between
    // exceeds that.
    return (twoTo63 * twoTo63 - 1) * 2 + 1;
}

TEST(WideIntegerTest, ProductsQuotientsAndRemaindersBeyondSixtyFourBitsAreExact) {
    struct Case {
        const char* name;
        Wide value;
        const char* expected;
    };
    // One operand must be Wide before the multiplication; two plain 64-bit operands would overflow
    // before the result was widened.
    const Wide maxSquared = Wide(maxRaw) * maxRaw;
    const Case cases[] = {
        {"max times max", maxSquared, "85070591730234615847396907784232501249"},
        {"min times min", Wide(minRaw) * minRaw, "85070591730234615865843651857942052864"},
        {"min times max", Wide(minRaw) * maxRaw, "-85070591730234615856620279821087277056"},
        {"sum past 64 bits", Wide(maxRaw) + maxRaw + 2, "18446744073709551616"},
        {"difference past 64 bits", Wide(minRaw) - maxRaw, "-18446744073709551615"},
        {"wide quotient", maxSquared / 7, "12152941675747802263913843969176071607"},
        {"wide quotient of a negative", -maxSquared / 7, "-12152941675747802263913843969176071607"},
        {"negative quotient truncates toward zero", Wide(minRaw) * maxRaw / 1000003,
         "-85070336519225058181445735483880"},
        {"remainder takes the numerator's sign", Wide(minRaw) * maxRaw % 1000003, "-825416"},
        {"remainder of a positive by a negative", Wide(7) % -2, "1"},
        {"wide maximum", wideMax(), "170141183460469231731687303715884105727"},
        {"wide minimum", -wideMax() - 1, "-170141183460469231731687303715884105728"},
    };
    for (const Case& c : cases) EXPECT_EQ(decimal(c.value), c.expected) << c.name;
}

TEST(WideIntegerTest, DivisionRoundsAsAsked) {
    struct Case {
        const char* name;
        Wide numerator;
        Wide denominator;
        Rounding rounding;
        const char* expected;
    };
    const Wide maxSquared = Wide(maxRaw) * maxRaw;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -3.5, Down gives -4 while Up
    // and TowardZero give -3. An exact quotient such as 12 / 4 must stay 3 even with Up.
    const Case cases[] = {
        {"half to even below", 5, 2, Rounding::HalfEven, "2"},
        {"half to even above", 7, 2, Rounding::HalfEven, "4"},
        {"negative half to even", -5, 2, Rounding::HalfEven, "-2"},
        {"negative half up to even", -7, 2, Rounding::HalfEven, "-4"},
        {"below half", 14, 10, Rounding::HalfEven, "1"},
        {"above half", 16, 10, Rounding::HalfEven, "2"},
        {"negative denominator", 7, -2, Rounding::HalfEven, "-4"},
        {"wide numerator ending in 9", maxSquared, 10, Rounding::HalfEven, "8507059173023461584739690778423250125"},
        {"toward zero", -7, 2, Rounding::TowardZero, "-3"},
        {"down", -7, 2, Rounding::Down, "-4"},
        {"down positive", 7, 2, Rounding::Down, "3"},
        {"up", 7, 2, Rounding::Up, "4"},
        {"up negative", -7, 2, Rounding::Up, "-3"},
        {"exact", 12, 4, Rounding::Up, "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decimal(divideRounded(c.numerator, c.denominator, c.rounding)), c.expected) << c.name;
    EXPECT_THROW(divideRounded(1, 0, Rounding::HalfEven), ConversionError);
}

TEST(WideIntegerTest, OverflowIsReportedNotWrapped) {
    const Wide twoTo64 = Wide(maxRaw) + maxRaw + 2;
    const Wide twoTo63 = Wide(maxRaw) + 1;
    EXPECT_THROW(checkedMultiply(twoTo64, twoTo63), ConversionError) << "2^127 does not fit";
    EXPECT_EQ(decimal(checkedMultiply(-twoTo64, twoTo63)), "-170141183460469231731687303715884105728") << "-2^127 fits";
    // -2^64 times 2^63 is the minimum and still fits, but its negation, 2^127, does not. Both
    // operand orders are tried, as a check that looks at one side only would miss the other.
    EXPECT_THROW(checkedMultiply(-twoTo64 * twoTo63, -1), ConversionError) << "minimum times -1";
    EXPECT_THROW(checkedMultiply(-1, -twoTo64 * twoTo63), ConversionError) << "-1 times minimum";
    EXPECT_THROW(checkedMultiply(twoTo64, twoTo64), ConversionError) << "2^128";
    EXPECT_EQ(decimal(checkedMultiply(Wide(maxRaw), -maxRaw)), "-85070591730234615847396907784232501249");

    // Both ends of the 64-bit range are themselves allowed; one step past either end throws.
    EXPECT_EQ(narrowToInt64(Wide(maxRaw)), maxRaw);
    EXPECT_EQ(narrowToInt64(Wide(minRaw)), minRaw);
    EXPECT_THROW(narrowToInt64(Wide(maxRaw) + 1), ConversionError);
    EXPECT_THROW(narrowToInt64(Wide(minRaw) - 1), ConversionError);
    try {
        // The second argument names the operation and ends up in the message the user reads.
        narrowToInt64(Wide(maxRaw) + 1, "optellen");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "Bedrag buiten bereik bij optellen");
    }
}

// value × 10^decimals rounded halves to even the long way: the double's exact fraction
// mantissa / 2^k in wide integers, divided once.
std::optional<std::int64_t> scaledByDivision(double value, int decimals) {
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    // frexp gives a fraction of at least 0.5 and below 1 in size, so 53 binary places make it a
    // whole number without loss. For 0.03125 that is 2^52 with exponent -57 after the correction
    // below; times 10^4 and divided by 2^57 this is 312.5, which rounds to 312.
    Wide numerator = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    for (int i = 0; i < decimals; ++i) numerator = numerator * 10;
    exponent -= 53;
    // Stays 0 when the exponent is -120 or lower: with at most four decimals the numerator is
    // below 2^67, so the quotient is far under a half.
    Wide result = 0;
    if (exponent >= 0) {
        // A nonzero numerator is at least 2^52 here, so the result would lie far beyond 64 bits.
        // Up to 60 doublings keep it below 2^127, since 2^53 times 10^4 is under 2^67.
        if (exponent > 60) return std::nullopt;
        for (int i = 0; i < exponent; ++i) numerator = numerator * 2;
        result = numerator;
    } else if (exponent > -120) {
        Wide denominator = 1;
        for (int i = 0; i < -exponent; ++i) denominator = denominator * 2;
        result = divideHalfEven(numerator, denominator);
    }
    if (!fitsInt64(result)) return std::nullopt;
    return static_cast<std::int64_t>(result);
}

// Doubles scaled to four decimals (amounts) or fewer (display): halves of the binary value go to
// the even neighbour, what lies beyond 64 bits has no result.
TEST(WideIntegerTest, ADoubleIsScaledAndRoundedOnItsExactValue) {
    // An empty expected value means out of range. The range is lopsided: 2^63 has no result, while
    // -2^63 is exactly minRaw. -0.09375 at four decimals is -937.5 and goes to the even -938.
    const struct {
        double value;
        int decimals;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 0, 2},
        {-2.5, 0, -2},
        {0.00015, 4, 1},  // just below 1.5 ten-thousandths
        {0.00025, 4, 3},  // just above 2.5
        {0.03125, 4, 312},
        {-0.09375, 4, -938},
        {1.49999999, 0, 1},
        {922337203685477.5, 4, 9223372036854775000},
        {-922337203685477.5, 4, -9223372036854775000},
        {9.2233720368547758e18, 0, std::nullopt},  // 2^63
        {-9.2233720368547758e18, 0, minRaw},
        {1e300, 0, std::nullopt},
        {std::numeric_limits<double>::denorm_min(), 4, 0},
        {0.0, 4, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(scaledHalfEven(c.value, c.decimals), c.expected) << c.value;

    // The same as the long way for doubles of every size the tables hold.
    std::mt19937_64 random(20131231);
    // Sizes run from 10^-20 to 10^18, so some values round to 0 and others, scaled by 10^4, leave
    // 64 bits; both functions must then agree on having no result.
    std::uniform_real_distribution<double> exponents(-20.0, 18.0);
    for (int i = 0; i < 20000; ++i) {
        const double value = (i % 2 ? -1 : 1) * std::pow(10.0, exponents(random));
        // The sign alternates with period 2 and the decimals with period 5, so ten rounds cover
        // each sign with each of 0 to 4 decimals.
        const int decimals = i % 5;
        EXPECT_EQ(scaledHalfEven(value, decimals), scaledByDivision(value, decimals)) << value << " " << decimals;
    }
}

}  // namespace
}  // namespace woning::engine
