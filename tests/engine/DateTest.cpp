/*
 * Pins down how dates map to day numbers, which days exist, and how dates are written and read as
 * Dutch and ISO text. Impossible input is refused in two ways: building a date from year, month
 * and day throws ConversionError, while the parsers return an empty optional. Two-digit years are
 * placed in a century by a window around a pivot year; the tests pass a fixed pivot so that their
 * results do not change with the date of the run, and one test covers the default.
 */
#include "engine/Date.h"
#include "engine/Errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace woning::engine {
namespace {

TEST(DateTest, SerialScaleStartsAt30December1899) {
    struct Case {
        int year, month, day;
        std::int32_t serial;
    };
    // The scale counts days from 0 on 30-12-1899, so 1-1-1900 is 2. January and February 1900 add
    // 31 and 28 days, which puts 1 March at 61, since 1900 had no leap day. The last two cases are
    // the ends of the accepted range, years 1 and 9999; earlier dates have negative numbers.
    const Case cases[] = {
        {1899, 12, 30, 0},     {1900, 1, 1, 2},      {1900, 3, 1, 61},   {2013, 1, 1, 41275},
        {2013, 12, 31, 41639}, {2012, 2, 29, 40968}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.day) + "-" + std::to_string(c.month) + "-" + std::to_string(c.year);
        const Date d = Date::fromYmd(c.year, c.month, c.day);
        EXPECT_EQ(d.serial(), c.serial) << name;
        const Date back = Date::fromSerial(c.serial);
        EXPECT_EQ(back.year(), c.year) << name;
        EXPECT_EQ(back.month(), c.month) << name;
        EXPECT_EQ(back.day(), c.day) << name;
    }
    // A default date is day 0, a real date and not a mark for "no date"; the parsers use an empty
    // optional for that.
    EXPECT_EQ(Date(), Date::fromSerial(0));
    EXPECT_EQ(Date::fromYmd(2013, 12, 31) - Date::fromYmd(2013, 1, 1), 364);
    EXPECT_EQ(Date::fromYmd(2012, 2, 28) + 1, Date::fromYmd(2012, 2, 29));
}

TEST(DateTest, ValidDaysFollowTheGregorianCalendar) {
    struct Case {
        const char* name;
        int year, month, day;
        bool valid;
    };
    // Years divisible by 100 are leap years only when divisible by 400 too, hence the pair 1900
    // and 2000.
    const Case cases[] = {
        {"leap day of 2012", 2012, 2, 29, true},
        {"no leap day in 2013", 2013, 2, 29, false},
        {"no leap day in 1900", 1900, 2, 29, false},
        {"leap day of 2000", 2000, 2, 29, true},
        {"31 April", 2013, 4, 31, false},
        {"31 December", 2013, 12, 31, true},
        {"day 0", 2013, 1, 0, false},
        {"month 0", 2013, 0, 1, false},
        {"month 13", 2013, 13, 1, false},
        {"year 0", 0, 1, 1, false},
        {"year 10000", 10000, 1, 1, false},
        {"negative day", 2013, 1, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Date::isValidYmd(c.year, c.month, c.day), c.valid) << c.name;
        // The check and the construction must agree: what isValidYmd rejects, fromYmd throws on.
        if (c.valid)
            EXPECT_NO_THROW(Date::fromYmd(c.year, c.month, c.day)) << c.name;
        else
            EXPECT_THROW(Date::fromYmd(c.year, c.month, c.day), ConversionError) << c.name;
    }
}

TEST(DateTest, TextForms) {
    struct Case {
        int year, month, day;
        const char* shortText;
        const char* longText;
        const char* iso;
    };
    // The short form drops the century: 1899 and 1999 both end in 99. Only the ISO text is read
    // back here, as it keeps the full year, padded to four digits for year 5.
    const Case cases[] = {
        {2013, 1, 5, "05-01-13", "05-01-2013", "2013-01-05"},  {1999, 12, 31, "31-12-99", "31-12-1999", "1999-12-31"},
        {2000, 2, 29, "29-02-00", "29-02-2000", "2000-02-29"}, {1899, 12, 30, "30-12-99", "30-12-1899", "1899-12-30"},
        {5, 6, 7, "07-06-05", "07-06-0005", "0005-06-07"},
    };
    for (const Case& c : cases) {
        const Date d = Date::fromYmd(c.year, c.month, c.day);
        EXPECT_EQ(d.toShortText(), c.shortText) << c.iso;
        EXPECT_EQ(d.toLongText(), c.longText) << c.iso;
        EXPECT_EQ(d.toIso(), c.iso) << c.iso;
        EXPECT_EQ(Date::parseIso(c.iso), d) << c.iso;
    }
}

TEST(DateTest, ParseDutchWithTwoDigitYearWindow) {
    // Text is read as day, month, year, with a dash, slash or dot between them and blanks around
    // the parts allowed. Years of one or two digits go through the window, four digits are taken
    // as they are: 1913 stays 1913. An empty expected value means the text is refused, whether for
    // its form or because the day does not exist.
    struct Case {
        const char* text;
        std::optional<Date> expected;
    };
    // Pivot 2026: two-digit years fall in 1976 to 2075.
    const Case cases[] = {
        {"1-2-13", Date::fromYmd(2013, 2, 1)},
        {"01-02-13", Date::fromYmd(2013, 2, 1)},
        {"31-12-99", Date::fromYmd(1999, 12, 31)},
        {"1-1-76", Date::fromYmd(1976, 1, 1)},
        {"1-1-75", Date::fromYmd(2075, 1, 1)},
        {"1-1-00", Date::fromYmd(2000, 1, 1)},
        {"1-1-5", Date::fromYmd(2005, 1, 1)},
        {"01-02-2013", Date::fromYmd(2013, 2, 1)},
        {"01-02-1913", Date::fromYmd(1913, 2, 1)},
        {"1/2/13", Date::fromYmd(2013, 2, 1)},
        {"1.2.13", Date::fromYmd(2013, 2, 1)},
        {"  5-6-13 ", Date::fromYmd(2013, 6, 5)},
        {" 1- 2-13", Date::fromYmd(2013, 2, 1)},
        {"29-2-12", Date::fromYmd(2012, 2, 29)},
        {"29-2-13", std::nullopt},
        {"31-4-13", std::nullopt},
        {"0-1-13", std::nullopt},
        {"1-13-13", std::nullopt},
        {"1-2", std::nullopt},
        {"1-2-3-4", std::nullopt},
        {"1--13", std::nullopt},
        {"123-1-13", std::nullopt},
        {"1-1-12345", std::nullopt},
        {"a-b-cc", std::nullopt},
        {"1-2-1x", std::nullopt},
        {"", std::nullopt},
        {"__-__-__", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Date::parseDutch(c.text, 2026), c.expected) << '"' << c.text << '"';
}

TEST(DateTest, TwoDigitYearWindowIsFiftyBackFortyNineAhead) {
    struct Case {
        int twoDigits, pivot, year;
    };
    // The window runs from pivot - 50 to pivot + 49, exactly a hundred years, so each pair of
    // digits fits one year. With pivot 2013, 63 gives 1963 and 62 gives 2062; with 2050 the window
    // is 2000 to 2099 and no year changes century.
    const Case cases[] = {
        {13, 2026, 2013}, {99, 2026, 1999}, {76, 2026, 1976}, {75, 2026, 2075}, {50, 2000, 1950},
        {49, 2000, 2049}, {0, 2000, 2000},  {99, 2000, 1999}, {13, 2013, 2013}, {63, 2013, 1963},
        {62, 2013, 2062}, {0, 2050, 2000},  {99, 2050, 2099},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandTwoDigitYear(c.twoDigits, c.pivot), c.year) << c.twoDigits << " with pivot " << c.pivot;
}

TEST(DateTest, DefaultPivotIsTheCurrentYear) {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const int year = static_cast<int>(std::chrono::year_month_day(today).year());
    // Adding 100 and dropping the first digit keeps a leading zero: a year ending in 05 gives 105
    // and then "05".
    const std::string twoDigits = std::to_string(year % 100 + 100).substr(1);
    const auto parsed = Date::parseDutch("1-1-" + twoDigits);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->year(), year);
}

TEST(DateTest, ParseIsoAcceptsOnlyTheStorageForm) {
    // Unlike the Dutch parser this one forgives nothing: no blanks, no short parts, no other
    // separator. "2013-01-0 " has the right length but a blank for a digit, and "2013-02-30" has
    // the right form but names no real day.
    const char* refused[] = {"2013-1-5",   "2013-02-30",  "13-01-05", "2013/01/05", "2013-01-0 ",
                             " 2013-1-05", "2013-01-051", "",         "0000-01-01", "abcd-ef-gh"};
    for (const char* text : refused) EXPECT_EQ(Date::parseIso(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace woning::engine
