/*
 * Checks a fixed-point amount kept as a signed 64-bit count of ten-thousandths, so a raw value of
 * 12345 stands for 1.2345. The tests mostly walk tables of cases and compare raw counts, which
 * shows a last digit that is off by one where a comparison of doubles could hide it. Conversion
 * from double, products and quotients round to the nearest ten-thousandth with halves to even.
 * Sums are exact, and a result that does not fit in 64 bits or has no value must end in a
 * ConversionError.
 */
#include "engine/Currency.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace woning::engine {
namespace {

#ifdef WONING_NARROW_LONG_DOUBLE
// A build that asks for the narrow type but still has a wider long double stops here; otherwise
// the tests would pass without having run under that condition.
static_assert(sizeof(long double) == sizeof(double), "this build must run with long double as double");
#endif

// As amounts the two ends are 922337203685477.5807 and -922337203685477.5808. The minimum has no
// positive counterpart, which is why dividing it by -1 overflows.
constexpr std::int64_t maxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minRaw = std::numeric_limits<std::int64_t>::min();

// The case 1.00005 catches a plain multiplication by 10000 in double: that product lands on
// 10000.5 and would go to the even 10000, while the exact value lies above the half and must give
// 10001. A true half such as 0.03125 is 312.5 ticks and goes to 312; 0.09375 is 937.5 and goes to
// 938.
TEST(CurrencyTest, FromDoubleRoundsTheExactBinaryValueHalvesToEven) {
    struct Case {
        const char* name;
        double value;
        std::int64_t raw;
    };
    // Expected values follow from the exact binary value of each double: 0.00025 lies just
    // above 2.5 ten-thousandths, 0.00015 just below 1.5; 0.03125 and 0.09375 are exact halves.
    const Case cases[] = {
        {"whole", 1234.0, 12340000},
        {"four decimals", 1.2345, 12345},
        {"negative", -0.5, -5000},
        {"zero", 0.0, 0},
        {"negative zero", -0.0, 0},
        {"just above a half", 0.00025, 3},
        {"just below a half", 0.00015, 1},
        {"above a half, product rounds to a half", 1.00005, 10001},
        {"below a half, product rounds to a half", 2.00005, 20000},
        {"exact half, down to even", 0.03125, 312},
        {"exact half, up to even", 0.09375, 938},
        {"negative exact half, down to even", -0.03125, -312},
        {"negative exact half, up to even", -0.09375, -938},
        {"large with exact half", 123456789.03125, 1234567890312},
        {"near the upper end", 900000000000000.0, 9000000000000000000},
        {"the largest amount a double holds exactly below the end", 922337203685477.5, 9223372036854775000},
        {"the smallest subnormal", std::numeric_limits<double>::denorm_min(), 0},
        {"far below a tick", -1e-300, 0},
        {"a quarter tick", 0.000025, 0},
        {"three quarters of a tick", 0.000075, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw) << c.name;
}

// Doubles of this size lie 0.125 apart, so 922337203685477.625 is the first one past the maximum;
// its neighbour ending in .5 is still accepted in the test above.
TEST(CurrencyTest, FromDoubleRefusesWhatHasNoAmount) {
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"plus infinity", std::numeric_limits<double>::infinity()},
        {"minus infinity", -std::numeric_limits<double>::infinity()},
        {"beyond 64 bits", 1e15},
        {"just past the end", 922337203685477.625},
        {"the largest double", std::numeric_limits<double>::max()},
        {"far beyond 64 bits", -1e300},
    };
    for (const auto& c : cases) EXPECT_THROW(Currency::fromDouble(c.value), ConversionError) << c.name;
}

TEST(CurrencyTest, WholeNumberReadings) {
    struct Case {
        const char* name;
        std::int64_t raw;
        // The four readings differ in direction: nearest with halves to even, toward zero, away
        // from zero, and toward plus infinity. For -2.5001 they give -3, -2, -3 and -2.
        std::int64_t rounded, truncated, awayFromZero, up;
    };
    // The rows at both 64-bit ends also catch rounding that adds half a unit first: maxRaw + 5000
    // no longer fits.
    const Case cases[] = {
        {"100.5 rounds to even 100", 1005000, 100, 100, 101, 101},
        {"101.5 rounds to even 102", 1015000, 102, 101, 102, 102},
        {"-0.5 rounds to 0", -5000, 0, 0, -1, 0},
        {"-1.5 rounds to -2", -15000, -2, -1, -2, -1},
        {"2.4999", 24999, 2, 2, 3, 3},
        {"-2.5001", -25001, -3, -2, -3, -2},
        {"whole 3 unchanged", 30000, 3, 3, 3, 3},
        {"whole -3 unchanged", -30000, -3, -3, -3, -3},
        {"zero", 0, 0, 0, 0, 0},
        {"smallest positive", 1, 0, 0, 1, 1},
        {"smallest negative", -1, 0, 0, -1, 0},
        {"64-bit maximum", maxRaw, 922337203685478, 922337203685477, 922337203685478, 922337203685478},
        {"64-bit minimum", minRaw, -922337203685478, -922337203685477, -922337203685478, -922337203685477},
    };
    for (const Case& c : cases) {
        const Currency v = Currency::fromRaw(c.raw);
        EXPECT_EQ(v.roundedWhole(), c.rounded) << c.name;
        EXPECT_EQ(v.truncated(), c.truncated) << c.name;
        EXPECT_EQ(v.roundedAwayFromZero(), c.awayFromZero) << c.name;
        EXPECT_EQ(v.roundedUp(), c.up) << c.name;
    }
}

// Multiplying two raw counts gives a scale of 10^8, which has to be brought back by 10000: 12345 *
// 5000 = 61725000, or 6172.5 ticks, which goes to the even 6172. The intermediate may exceed 64
// bits while the result fits: 10^13 * 10^7 = 10^20 comes back as 10^16.
TEST(CurrencyTest, ProductsAndQuotientsRoundToFourDecimalsHalvesToEven) {
    struct Case {
        const char* name;
        // Computed while the table is being built, so an operation that throws ends the test
        // before the first comparison.
        Currency result;
        std::int64_t raw;
    };
    const Currency half = Currency::fromRaw(5000);
    const Case cases[] = {
        {"1.2345 * 0.5 = 0.61725 -> 0.6172", Currency::fromRaw(12345) * half, 6172},
        {"1.2355 * 0.5 = 0.61775 -> 0.6178", Currency::fromRaw(12355) * half, 6178},
        {"-1.2345 * 0.5 -> -0.6172", Currency::fromRaw(-12345) * half, -6172},
        {"0.0001 * 0.0001 -> 0", Currency::fromRaw(1) * Currency::fromRaw(1), 0},
        {"product beyond 64 bits before scaling", Currency::fromWhole(1000000000) * Currency::fromWhole(1000),
         10000000000000000},
        {"1 / 3", Currency::fromWhole(1) / Currency::fromWhole(3), 3333},
        {"2 / 3", Currency::fromWhole(2) / Currency::fromWhole(3), 6667},
        {"-2 / 3", Currency::fromWhole(-2) / Currency::fromWhole(3), -6667},
        {"2 / -3", Currency::fromWhole(2) / Currency::fromWhole(-3), -6667},
        {"0.0001 / 2 -> 0", Currency::fromRaw(1) / 2, 0},
        {"0.0003 / 2 -> 0.0002", Currency::fromRaw(3) / 2, 2},
        {"-0.0003 / 2 -> -0.0002", Currency::fromRaw(-3) / 2, -2},
        {"times whole factor", Currency::fromRaw(12345) * 3, 37035},
        {"share of 1.800 at 45 %", Currency::fromWhole(1800) * Currency::fromWhole(45) / Currency::fromWhole(100),
         8100000},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result.raw(), c.raw) << c.name;
}

TEST(CurrencyTest, SumsAreExactAndOverflowIsRefused) {
    // Both ends are reachable exactly; one tick further must be refused, as the table below shows.
    EXPECT_EQ((Currency::fromRaw(maxRaw - 1) + Currency::fromRaw(1)).raw(), maxRaw);
    EXPECT_EQ((Currency::fromRaw(minRaw + 1) - Currency::fromRaw(1)).raw(), minRaw);
    // A default-constructed amount is zero; the sum relies on it here, and so does the division by
    // Currency() below.
    Currency sum;
    for (int i = 0; i < 10; ++i) sum += Currency::fromRaw(1);  // ten times 0.0001, where doubles would drift
    EXPECT_EQ(sum, Currency::fromRaw(10));

    const struct {
        const char* name;
        // A function instead of a result, so that the operation runs inside EXPECT_THROW and not
        // while the table is being built.
        Currency (*operation)();
    } failing[] = {
        {"sum past the maximum", [] { return Currency::fromRaw(maxRaw) + Currency::fromRaw(1); }},
        {"difference past the minimum", [] { return Currency::fromRaw(minRaw) - Currency::fromRaw(1); }},
        {"product past the maximum", [] { return Currency::fromRaw(maxRaw) * Currency::fromWhole(2); }},
        {"whole factor past the maximum", [] { return Currency::fromRaw(maxRaw) * std::int64_t{2}; }},
        {"minimum divided by -1", [] { return Currency::fromRaw(minRaw) / std::int64_t{-1}; }},
        {"quotient by zero amount", [] { return Currency::fromWhole(1) / Currency(); }},
        {"quotient by zero divisor", [] { return Currency::fromWhole(1) / std::int64_t{0}; }},
        {"quotient past the maximum", [] { return Currency::fromWhole(1000000000000) / Currency::fromRaw(1); }},
        // An INTEGER column or a sum of them read as whole units.
        {"whole units past the maximum", [] { return Currency::fromWhole(922337203685478); }},
        {"whole units past the minimum", [] { return Currency::fromWhole(-922337203685478); }},
        {"whole 10^15", [] { return Currency::fromWhole(1000000000000000); }},
        {"largest 64-bit whole number", [] { return Currency::fromWhole(maxRaw); }},
    };
    for (const auto& c : failing) EXPECT_THROW(c.operation(), ConversionError) << c.name;
}

// Text drops trailing zeros and a bare decimal point: raw 12345000 reads "1234.5" and -12340000
// reads "-1234".
TEST(CurrencyTest, TextAndDoubleReadings) {
    const struct {
        std::int64_t raw;
        const char* text;
    } cases[] = {
        {12345000, "1234.5"},
        {0, "0"},
        {-1, "-0.0001"},
        {10001, "1.0001"},
        {-12340000, "-1234"},
        {minRaw, "-922337203685477.5808"},
        {maxRaw, "922337203685477.5807"},
    };
    for (const auto& c : cases) EXPECT_EQ(Currency::fromRaw(c.raw).toString(), c.text) << c.text;

    EXPECT_EQ(Currency::fromWhole(75001).toDouble(), 75001.0);
    // The largest whole amount that fits leaves 5807 ticks to the maximum; one unit more needs
    // 10000 and is refused in the test above.
    EXPECT_EQ(Currency::fromWhole(922337203685477).raw(), 9223372036854770000);
    EXPECT_EQ(Currency::fromWhole(-922337203685477).raw(), -9223372036854770000);
    // -1234.5678 has no exact binary form, so this comparison allows a few units in the last
    // place. The round trip below must still be exact, because rounding to the nearest tick
    // recovers the raw count.
    EXPECT_DOUBLE_EQ(Currency::fromRaw(-12345678).toDouble(), -1234.5678);
    EXPECT_EQ(Currency::fromDouble(Currency::fromRaw(12345678).toDouble()).raw(), 12345678);
}

}  // namespace
}  // namespace woning::engine
