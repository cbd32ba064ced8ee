/*
 * Pins down the Dutch texts for numbers, amounts and dates, in both directions, and the edit masks
 * that typed text passes through. Most tests are tables: formatNumber, formatCurrencyDisplay,
 * parseAmount or EditMask::apply runs on each row and is compared with a literal text or value. A
 * shared set of checks, expectDutchTexts, is repeated under different C and C++ locales to show
 * that the results do not follow the process. The locale tests change global state and put it back
 * at their end, since later tests run in the same process.
 */
#include "engine/Errors.h"
#include "engine/Formats.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

namespace woning::engine {
namespace {

// Passes a double through Currency, which keeps four decimals. A tie such as 1234.565 is therefore
// an exact half here, whereas the double itself lies slightly beside it.
Currency amount(double value) { return Currency::fromDouble(value); }

// The settings are one shared object, so applying them twice must leave the same values as
// applying them once. The short date has a two-digit year and the long one four.
TEST(FormatsTest, DutchSettingsAreTheModulesOwn) {
    applyDutchFormatSettings();
    applyDutchFormatSettings();  // a second call changes nothing
    const FormatSettings& s = formatSettings();
    EXPECT_EQ(s.shortDateFormat, "dd-mm-yy");
    EXPECT_EQ(s.longDateFormat, "dd-mm-yyyy");
    EXPECT_EQ(s.decimalSeparator, ',');
    EXPECT_EQ(s.thousandSeparator, '.');
    EXPECT_EQ(s.dateSeparator, '-');
    EXPECT_EQ(s.timeSeparator, ':');
    EXPECT_EQ(s.currencySymbol, "\u20AC");
}

TEST(FormatsTest, NumberFormatsOfTheFields) {
    struct Case {
        const char* format;
        Currency value;
        const char* text;
    };
    // In a format ',' asks for grouping and '.' marks the decimals, while the output uses the
    // Dutch signs the other way round. Halves go to the even neighbour: 1234566.5 gives
    // "1.234.566" and 1234567.5 gives "1.234.568". A value that rounds to zero loses its minus
    // sign, and '#' then prints nothing where '0' prints "0". The empty format shows the decimals
    // that are there, without grouping.
    const Case cases[] = {
        {"#,##", amount(0), ""},
        {"#,##", amount(0.4), ""},
        {"#,##", amount(-0.4), ""},
        {"#,##", amount(0.5), ""},
        {"#,##", amount(1.5), "2"},
        {"#,##", amount(999), "999"},
        {"#,##", amount(1000), "1.000"},
        {"#,##", amount(75001), "75.001"},
        {"#,##", amount(1234567.5), "1.234.568"},
        {"#,##", amount(1234566.5), "1.234.566"},
        {"#,##", amount(-1234.6), "-1.235"},
        {"#,##", amount(-100.5), "-100"},
        {"#,0", amount(0), "0"},
        {"#,0", amount(-0.4), "0"},
        {"#,0", amount(999.5), "1.000"},
        {"#,0", amount(100), "100"},
        {"#,0", amount(-2707), "-2.707"},
        {"#", amount(0), ""},
        {"#", amount(1234567), "1234567"},
        {"#", amount(-1234.5), "-1234"},
        {"#", amount(2.5), "2"},
        {"", amount(0), "0"},
        {"", amount(100), "100"},
        {"", amount(1234.5), "1234,5"},
        {"", amount(-0.0001), "-0,0001"},
        {"", amount(1234567.125), "1234567,125"},
        {"#,##0.00", amount(1234.565), "1.234,56"},
        {"#,##0.00", amount(0), "0,00"},
        {"0.##", amount(3.1), "3,1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.format, c.value), c.text)
            << "format \"" << c.format << "\" value " << c.value.toString();
}

// Guards the overload for double against a detour through Currency. The same 1234.565 gives
// "1.234,57" here and "1.234,56" as an amount, because only the amount is an exact half.
TEST(FormatsTest, NumberFormatsOfDoublesRoundTheDoubleItself) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"#,##", 2.5, "2"},
        {"#,##", 3.5, "4"},
        // Through four decimals this would become 1.5000 and then 2.
        {"#,##", 1.49999999, "1"},
        {"#,0", 0.49999999, "0"},
        {"#,0", 1234567.0, "1.234.567"},
        {"#", -2707.0, "-2707"},
        {"", 1234.5, "1234,5"},
        {"", 0.1, "0,1"},
        {"", -75001.0, "-75001"},
        {"#,##0.00", 1234.565, "1.234,57"},  // 1234.565 is stored just above the half
        {"#,##0.00", 0.125, "0,12"},          // exact halves go to the even neighbour
        {"#,##0.00", -0.375, "-0,38"},
        {"#,##0.00", 2.675, "2,67"},  // stored just below the half
        {"#,0", 900000000000000.5, "900.000.000.000.000"},
        {"#,0", 1e-300, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(c.format, c.value), c.text) << "format \"" << c.format << "\" value " << c.value;
}

TEST(FormatsTest, CurrencyDisplay) {
    struct Case {
        Currency value;
        const char* text;
    };
    // The minus sign stands before the currency symbol and disappears when the rounded value is
    // zero, as for -0.004. Rounding comes before grouping: 999.999 becomes 1000.00, which then
    // needs a separator. Ties go to even, so 0.005 gives 0,00 and 0.015 gives 0,02.
    const Case cases[] = {
        {amount(1234.56), "\u20AC 1.234,56"},
        {amount(-1234.56), "-\u20AC 1.234,56"},
        {amount(0), "\u20AC 0,00"},
        {amount(0.005), "\u20AC 0,00"},
        {amount(0.015), "\u20AC 0,02"},
        {amount(-0.004), "\u20AC 0,00"},
        {amount(1234567.8), "\u20AC 1.234.567,80"},
        {amount(999.999), "\u20AC 1.000,00"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatCurrencyDisplay(c.value), c.text) << c.value.toString();
}

TEST(FormatsTest, ParseAmountReadsDutchTypedText) {
    struct Case {
        const char* text;
        std::optional<Currency> value;
    };
    // Decimals beyond the fourth are rounded, with ties to even: 0,00005 is half a raw unit and
    // gives 0, 0,00015 is one and a half and gives 2, and 0,000051 is just over half and gives 1.
    // Both ends of the int64 range must read exactly. The lowest is written as a subtraction
    // because its digits without the sign do not fit the type. Blank text is no value at all,
    // which differs from zero.
    const Case cases[] = {
        {"12,5", Currency::fromRaw(125000)},
        {" -12,5 ", Currency::fromRaw(-125000)},
        {"+3", Currency::fromWhole(3)},
        {"0", Currency()},
        {"-0", Currency()},
        {",5", Currency::fromRaw(5000)},
        {"5,", Currency::fromWhole(5)},
        {"007", Currency::fromWhole(7)},
        {"1234567", Currency::fromWhole(1234567)},
        {"0,00005", Currency()},
        {"0,00015", Currency::fromRaw(2)},
        {"0,000051", Currency::fromRaw(1)},
        {"-0,00015", Currency::fromRaw(-2)},
        {"1,23456789", Currency::fromRaw(12346)},
        {"922337203685477,5807", Currency::fromRaw(9223372036854775807)},
        {"-922337203685477,5808", Currency::fromRaw(-9223372036854775807 - 1)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\t", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseAmount(c.text), c.value) << '"' << c.text << '"';
}

TEST(FormatsTest, ParseAmountRefusesTextThatDoesNotRead) {
    // A '.' is refused altogether, so "1.234" is taken neither as 1234 nor as 1,234. The amount
    // ending in 5808 is one raw unit above the largest that fits, so it has to be an error and not
    // wrap round.
    const char* refused[] = {"12a",
                             "1.234",
                             "1,2,3",
                             "-",
                             ",",
                             "+-1",
                             "1 2",
                             "1e3",
                             "--1",
                             "€ 5",
                             "1-",
                             "922337203685477,5808",
                             "99999999999999999999",
                             "0x10"};
    for (const char* text : refused) {
        try {
            parseAmount(text);
            ADD_FAILURE() << '"' << text << "\" was read";
        } catch (const ConversionError& e) {
            // The message quotes the text exactly as it was passed in, so the whole string is
            // compared and not only the exception type.
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is geen geldige waarde") << text;
        }
    }
}

// The expected values are exact in binary, so plain equality is sound here; a value like 0,1 would
// make the test depend on how it is rounded.
TEST(FormatsTest, ParseNumber) {
    EXPECT_EQ(parseNumber("12,5"), 12.5);
    EXPECT_EQ(parseNumber(" -0,25 "), -0.25);
    EXPECT_EQ(parseNumber(",5"), 0.5);
    EXPECT_EQ(parseNumber(""), std::nullopt);
    EXPECT_THROW(parseNumber("12.5"), ConversionError);
    EXPECT_THROW(parseNumber("x"), ConversionError);
}

// A C++ locale with other separators, so that the test means something also on a machine where
// no national locale is installed.
struct OtherSeparators : std::numpunct<char> {
    char do_decimal_point() const override { return '#'; }
    char do_thousands_sep() const override { return '\''; }
    // A grouping of "\1" puts a separator after every single digit, so even a short number printed
    // through this locale would look plainly different from the Dutch text.
    std::string do_grouping() const override { return "\1"; }
};

// Covers each direction once: formatting of amounts and doubles, reading of both, and dates. The
// name only labels failures, because the same checks run under several locales. The refusal of
// "1234.5" matters most under a locale whose decimal point is '.'.
void expectDutchTexts(const std::string& name) {
    EXPECT_EQ(formatNumber("#,##", amount(1234567.4)), "1.234.567") << name;
    EXPECT_EQ(formatNumber("", amount(1234.5)), "1234,5") << name;
    EXPECT_EQ(formatNumber("", 1234.5), "1234,5") << name;
    EXPECT_EQ(formatNumber("#,##0.00", 1234.5), "1.234,50") << name;
    EXPECT_EQ(formatCurrencyDisplay(amount(-1234.56)), "-\u20AC 1.234,56") << name;
    EXPECT_EQ(parseAmount("1234,5"), amount(1234.5)) << name;
    EXPECT_EQ(parseNumber("1234,5"), 1234.5) << name;
    EXPECT_THROW(parseAmount("1234.5"), ConversionError) << name;
    EXPECT_EQ(Date::fromYmd(2013, 2, 1).toShortText(), "01-02-13") << name;
    EXPECT_EQ(Date::parseDutch("1-2-13", 2026), Date::fromYmd(2013, 2, 1)) << name;
}

TEST(FormatsTest, OutputIgnoresTheGlobalCppLocale) {
    // The locale takes ownership of the facet and deletes it when its last copy is gone, so there
    // is no delete here. The EXPECT checks do not leave the function, so the classic locale is put
    // back below even after a failed one.
    std::locale::global(std::locale(std::locale::classic(), new OtherSeparators));
    expectDutchTexts("C++ locale with other separators");
    std::locale::global(std::locale::classic());
}

// The machine's locale, whatever it is, never reaches the module's texts.
TEST(FormatsTest, OutputIgnoresTheProcessLocale) {
    // Calling setlocale with nullptr only asks for the current name. The answer is copied into a
    // string at once, because later calls may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* locales[] = {"C", "de_DE.UTF-8", "en_US.UTF-8", "nl_NL.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : locales) {
        if (std::setlocale(LC_ALL, name) == nullptr) continue;  // not installed on this machine
        try {
            // The constructor throws when the C++ library does not know the name, even if
            // setlocale accepted it. The checks then still run, with the C locale changed and the
            // C++ locale left from the previous round.
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
        }
        expectDutchTexts(name);
    }
    // The order of these two matters: making a named C++ locale global also sets the C locale,
    // here to "C". Restoring the C locale first would undo that restoration.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, before.c_str());
}

TEST(FormatsTest, DateEditMask) {
    // The mask text has three parts split by ';': the pattern, whether the fixed signs are stored,
    // and the character for an open place. The '/' in the pattern shows up as the date separator
    // '-' in the empty text.
    const EditMask mask("!90/90/00;1;_");
    EXPECT_FALSE(mask.empty());
    EXPECT_EQ(mask.blank(), '_');
    EXPECT_EQ(mask.emptyText(), "__-__-__");
    EXPECT_EQ(mask.pattern(), "!90/90/00");

    struct Case {
        const char* text;
        const char* stored;  // nullptr: refused as incomplete
    };
    // In the pattern '9' is a digit that may stay open and '0' one that must be filled, so
    // "_1-_2-13" is stored as "1-2-13" but "01-__-13" is incomplete. Bare digits are spread over
    // the places, which makes "010213" work and leaves "01021" one short. A text with all places
    // open counts as empty, not as incomplete.
    const Case cases[] = {
        {"01-02-13", "01-02-13"}, {"_1-_2-13", "1-2-13"}, {" 1- 2-13", "1-2-13"},
        {"1-2-13", "1-2-13"},     {"1/2/13", "1-2-13"},   {"31-12-99", "31-12-99"},
        {"010213", "01-02-13"},   {"__-__-__", ""},       {"", ""},
        {"01-02-1_", nullptr},    {"01-__-13", nullptr},  {"__-02-13", nullptr},
        {"ab-02-13", nullptr},    {"123-1-13", nullptr},  {"1-2", nullptr},
        {"1-2-13-4", nullptr},    {"1-2-134", nullptr},   {"01021", nullptr},
    };
    for (const Case& c : cases) {
        if (c.stored != nullptr)
            EXPECT_EQ(mask.apply(c.text), c.stored) << '"' << c.text << '"';
        else
            EXPECT_THROW(mask.apply(c.text), InputMaskError) << '"' << c.text << '"';
    }
    // What the mask stores reads back as the date typed.
    EXPECT_EQ(Date::parseDutch(mask.apply("_1-_2-13"), 2026), Date::fromYmd(2013, 2, 1));
}

TEST(FormatsTest, OtherEditMasks) {
    struct Case {
        const char* mask;
        const char* text;
        const char* stored;  // nullptr: refused as incomplete
    };
    // '>' and '<' turn letters to upper or lower case. A middle part of 0 stores the text without
    // its fixed signs, so "01-02-13" becomes "010213". The open-place character belongs to the
    // mask: with '*' as blank, "A*" still lacks its second required letter.
    const Case cases[] = {
        {">C;1;_", "j", "J"},
        {">C;1;_", "J", "J"},
        {">C;1;_", "1", "1"},
        {">C;1;_", "_", ""},
        {">C;1;_", "", ""},
        {">C;1;_", "ab", nullptr},
        {"!90/90/00;0;_", "01-02-13", "010213"},
        {"00:00;1;_", "12:30", "12:30"},
        {"<LL;1;*", "AB", "ab"},
        {"<LL;1;*", "A*", nullptr},
        {"<LL;1;*", "A1", nullptr},
        {"L9;1;_", "a", "a"},
        {"L9;1;_", "a5", "a5"},
        {"L9;1;_", "5", nullptr},  // an open place is an optional one, never the required letter
    };
    for (const Case& c : cases) {
        const EditMask mask(c.mask);
        if (c.stored != nullptr)
            EXPECT_EQ(mask.apply(c.text), c.stored) << c.mask << " \"" << c.text << '"';
        else
            EXPECT_THROW(mask.apply(c.text), InputMaskError) << c.mask << " \"" << c.text << '"';
    }
    EXPECT_EQ(EditMask(">C;1;_").emptyText(), "_");
    EXPECT_TRUE(EditMask("").empty());
    // An empty mask checks nothing and hands the text back unchanged, so a field without a mask
    // can go through the same call.
    EXPECT_EQ(EditMask("").apply("anything"), "anything");
}

}  // namespace
}  // namespace woning::engine
