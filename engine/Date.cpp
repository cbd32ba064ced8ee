/*
 * Converts between calendar dates and the day number a Date holds, and between dates and text. The
 * parsers cut the text into parts, read each with readNumber, check the result with isValidYmd and
 * hand it to fromYmd, which stores the serial. The way back starts from the serial: ymdOf splits
 * it into year, month and day for the accessors and the text writers. Nothing is cached, so each
 * accessor repeats that calculation.
 */
#include "engine/Date.h"

#include "engine/Errors.h"
#include "engine/Text.h"

#include <chrono>
#include <cstdio>

namespace woning::engine {

namespace {

// Days since 1 January 1970 of a proleptic Gregorian date (the era-based algorithm by
// Howard Hinnant), and back.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from 1 March, which puts the leap day last; January and February therefore
    // belong to the year before.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down: -1 gives
    // era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Ymd {
    int year;
    int month;
    int day;
};

constexpr Ymd civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Ymd{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

constexpr std::int64_t serialZero = daysFromCivil(1899, 12, 30);
static_assert(daysFromCivil(1900, 1, 1) - serialZero == 2);

// serialZero is 64 bits wide, so the sum cannot overflow for any serial.
Ymd ymdOf(std::int32_t serial) { return civilFromDays(serial + serialZero); }

int currentYear() {
    // The system clock counts in UTC, so around New Year the year can differ from the local one.
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}

// Reads a run of 1 to maxDigits digits, blanks around it allowed; -1 when it is not one.
int readNumber(std::string_view part, std::size_t maxDigits, std::size_t* digitCount) {
    part = engine::text::trimmed(part);
    // The length limit also keeps value from overflowing. On -1, digitCount is left untouched.
    if (part.empty() || part.size() > maxDigits) return -1;
    int value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    *digitCount = part.size();
    return value;
}

// The digits written out by hand: `check` over every client writes a few dates per client, and
// snprintf made that a twelfth of its time.
std::string twoDigits(int value) {
    const int v = value % 100;
    // Negative only for a date before year 0, which fromSerial or day arithmetic can produce.
    if (v < 0) {
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%02d", v);
        return buffer;
    }
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string fourDigits(int value) {
    if (value < 0 || value > 9999) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d", value);
        return buffer;
    }
    return {static_cast<char>('0' + value / 1000), static_cast<char>('0' + value / 100 % 10),
            static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

bool Date::isValidYmd(int year, int month, int day) {
    // The month is checked before it indexes lengths below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

Date Date::fromYmd(int year, int month, int day) {
    if (!isValidYmd(year, month, day))
        throw ConversionError("Geen geldige datum: " + std::to_string(day) + "-" + std::to_string(month) + "-" +
                              std::to_string(year));
    // Years 1 to 9999 give serials -693593 to 2958465, well within 32 bits.
    return Date(static_cast<std::int32_t>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - serialZero));
}

int Date::year() const { return ymdOf(days_).year; }
int Date::month() const { return ymdOf(days_).month; }
int Date::day() const { return ymdOf(days_).day; }

std::string Date::toShortText() const {
    const Ymd d = ymdOf(days_);
    return twoDigits(d.day) + '-' + twoDigits(d.month) + '-' + twoDigits(d.year);
}

std::string Date::toLongText() const {
    const Ymd d = ymdOf(days_);
    return twoDigits(d.day) + '-' + twoDigits(d.month) + '-' + fourDigits(d.year);
}

std::string Date::toIso() const {
    const Ymd d = ymdOf(days_);
    return fourDigits(d.year) + '-' + twoDigits(d.month) + '-' + twoDigits(d.day);
}

int expandTwoDigitYear(int twoDigitYear, int pivotYear) {
    const int earliest = pivotYear - 50;
    // Start of the century holding earliest, plus the two digits. With pivot 2024, earliest is
    // 1974 and the base 1900: 80 gives 1980, while 13 gives 1913 and moves up to 2013. The double
    // remainder keeps this right when earliest is negative.
    int year = earliest - ((earliest % 100) + 100) % 100 + twoDigitYear;
    if (year < earliest) year += 100;
    return year;
}

std::optional<Date> Date::parseDutch(std::string_view text, int pivotYear) {
    text = engine::text::trimmed(text);
    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The end of the text closes the last part as a separator would.
        if (i == text.size() || text[i] == '-' || text[i] == '/' || text[i] == '.') {
            // Refuses a fourth part before it is written past the array.
            if (count == 3) return std::nullopt;
            parts[count++] = text.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count != 3) return std::nullopt;
    std::size_t digits = 0;
    const int day = readNumber(parts[0], 2, &digits);
    const int month = readNumber(parts[1], 2, &digits);
    // Must be read last: digits then holds the length of the year, so "13" is expanded but "0013"
    // stays year 13.
    int year = readNumber(parts[2], 4, &digits);
    if (day < 0 || month < 0 || year < 0) return std::nullopt;
    if (digits <= 2) year = expandTwoDigitYear(year, pivotYear != 0 ? pivotYear : currentYear());
    // Checked here because fromYmd would throw where a parser returns nullopt.
    if (!isValidYmd(year, month, day)) return std::nullopt;
    return fromYmd(year, month, day);
}

std::optional<Date> Date::parseIso(std::string_view text) {
    // The length test comes first, so the fixed positions used below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    std::size_t digits = 0;
    const int year = readNumber(text.substr(0, 4), 4, &digits);
    const int month = readNumber(text.substr(5, 2), 2, &digits);
    const int day = readNumber(text.substr(8, 2), 2, &digits);
    if (year < 0 || month < 0 || day < 0 || digits != 2) return std::nullopt;
    // readNumber allows blanks; the storage form has none.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (!isValidYmd(year, month, day)) return std::nullopt;
    return fromYmd(year, month, day);
}

}  // namespace woning::engine
