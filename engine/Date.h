#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace woning::engine {

// A calendar date as a day number on the scale whose zero is 30 December 1899 (so 1 January 1900
// is day 2). Proleptic Gregorian calendar, years 1 to 9999.
class Date {
public:
    constexpr Date() = default;  // the zero date, 30-12-1899
    static constexpr Date fromSerial(std::int32_t days) { return Date(days); }
    // Throws ConversionError for a day that does not exist.
    static Date fromYmd(int year, int month, int day);
    static bool isValidYmd(int year, int month, int day);

    constexpr std::int32_t serial() const { return days_; }
    int year() const;
    int month() const;
    int day() const;

    // "dd-mm-yy" and "dd-mm-yyyy" with the Dutch date separator.
    std::string toShortText() const;
    std::string toLongText() const;
    // "YYYY-MM-DD", the storage form.
    std::string toIso() const;

    // Reads "d-m-yy", "dd-mm-yyyy" (separator '-', '/' or '.'); a two-digit year falls in the
    // window of 50 years back and 49 ahead of the pivot year (the current year by default).
    static std::optional<Date> parseDutch(std::string_view text, int pivotYear = 0);
    static std::optional<Date> parseIso(std::string_view text);

    constexpr auto operator<=>(const Date&) const = default;
    constexpr std::int32_t operator-(Date other) const { return days_ - other.days_; }
    constexpr Date operator+(std::int32_t days) const { return Date(days_ + days); }

private:
    constexpr explicit Date(std::int32_t days) : days_(days) {}
    std::int32_t days_ = 0;
};

// Expands a two-digit year with the usual window: within 50 years before and 49 after the pivot.
int expandTwoDigitYear(int twoDigitYear, int pivotYear);

}  // namespace woning::engine
