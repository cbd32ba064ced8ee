#include "engine/StoredValueCheck.h"

#include "engine/Database.h"
#include "engine/Errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace woning::engine {

namespace {

// A double as it is stored: the shortest digits that read back as the same double, written out
// without an exponent while every whole number is a double of its own (below 2^53). Beyond it the
// exponent form says that the digits are not all there: SQLite keeps 9223372036854775807 in a
// number column as the double 2^63, and writing that out in full would quote "...808" as if it
// were what was stored.
std::string storedNumberText(double number) {
    char buffer[400];
    constexpr double ExactWholeNumbers = 9007199254740992.0;  // 2^53
    const bool plain = std::isfinite(number) && std::fabs(number) < ExactWholeNumbers;
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number,
                                            plain ? std::chars_format::fixed : std::chars_format::general);
    if (error != std::errc()) return "?";
    return std::string(buffer, end);
}

// A number (INTEGER, REAL or exact decimal) as an amount; nullopt for anything else and for a
// number beyond the amounts' range.
std::optional<Currency> amountOf(const Value& stored) {
    try {
        if (const auto* whole = std::get_if<std::int64_t>(&stored)) return Currency::fromWhole(*whole);
        if (const auto* number = std::get_if<double>(&stored)) return Currency::fromDouble(*number);
        if (const auto* amount = std::get_if<Currency>(&stored)) return *amount;
    } catch (const ConversionError&) {
    }
    return std::nullopt;
}

// The check runs once per client and table in every totals run and recalc, and its text is the
// statement cache's key: built once per table, columns and dialect, and looked up without
// allocating. A handful of entries (two runs, two backends), so a list serves.
class CheckTexts {
public:
    const std::string& text(std::string_view table, std::span<const std::string_view> columns,
                            const backend::Dialect& dialect) {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (e.matches(table, columns, dialect)) return e.sql;
        Entry& added = entries_.emplace_back();
        added.table = table;
        added.columns.assign(columns.begin(), columns.end());
        added.server = dialect.server;
        added.lowerCaseNames = dialect.lowerCaseNames;
        added.notNumber = dialect.notNumber;
        added.sql = storedNumbersCheckSql(table, columns, dialect);
        return added.sql;
    }

private:
    struct Entry {
        std::string table;
        std::vector<std::string> columns;
        bool server = false;
        bool lowerCaseNames = false;
        std::string notNumber;
        std::string sql;

        bool matches(std::string_view t, std::span<const std::string_view> c, const backend::Dialect& d) const {
            return table == t && server == d.server && lowerCaseNames == d.lowerCaseNames && notNumber == d.notNumber &&
                   std::equal(columns.begin(), columns.end(), c.begin(), c.end());
        }
    };
    std::mutex mutex_;
    // A deque's elements keep their place, so a text handed out stays valid as entries are added.
    std::deque<Entry> entries_;
};

CheckTexts& checkTexts() {
    static CheckTexts texts;
    return texts;
}

}  // namespace

bool withinStoredNumberLimit(double value) {
    return value <= static_cast<double>(StoredNumberLimit) && value >= -static_cast<double>(StoredNumberLimit);
}

StoredValueError storedValueError(const Value& stored, std::string_view table, std::string_view column,
                                  std::string_view client, bool dateColumn) {
    std::string shown = "?";
    if (const auto* text = std::get_if<std::string>(&stored)) shown = *text;
    if (const auto* number = std::get_if<double>(&stored)) shown = storedNumberText(*number);
    if (const auto* amount = std::get_if<Currency>(&stored)) shown = amount->toString();
    if (const auto* whole = std::get_if<std::int64_t>(&stored)) shown = std::to_string(*whole);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    std::string message =
        "Ongeldige opgeslagen waarde '" + shown + "' in tabel " + std::string(table) + ", kolom " + std::string(column);
    if (!client.empty()) message += ", cliënt " + std::string(client);
    if (dateColumn) message += " (een datum staat opgeslagen als JJJJ-MM-DD)";
    return StoredValueError(message);
}

Currency storedAmount(const Value& stored, std::string_view table, std::string_view column, std::int64_t clientId) {
    if (isNull(stored)) return Currency();
    if (const auto amount = amountOf(stored)) return *amount;
    throw storedValueError(stored, table, column, std::to_string(clientId));
}

std::optional<Date> storedDate(const Value& stored, std::string_view table, std::string_view column,
                               std::int64_t clientId) {
    if (isNull(stored)) return std::nullopt;
    if (const auto* iso = std::get_if<std::string>(&stored))
        if (const auto date = Date::parseIso(*iso)) return date;
    throw storedValueError(stored, table, column, std::to_string(clientId), true);
}

StoredValueError blobDateError(std::string_view table, std::string_view column, std::int64_t clientId) {
    return blobDateError(table, column, std::to_string(clientId));
}

StoredValueError blobDateError(std::string_view table, std::string_view column, std::string_view client) {
    return StoredValueError("Datum als binaire waarde opgeslagen in tabel " + std::string(table) + ", kolom " +
                            std::string(column) + (client.empty() ? "" : ", cliënt " + std::string(client)) +
                            ": sla de datum op als tekst JJJJ-MM-DD");
}

void requireTextDates(Database& db, std::string_view table, std::int64_t clientId,
                      std::span<const std::string_view> columns) {
    const backend::Dialect& dialect = db.dialect();
    if (dialect.server || columns.empty()) return;
    std::string select;
    std::string where;
    for (std::string_view column : columns) {
        const std::string blob = "typeof(" + quoteIdentifier(column, dialect) + ") = 'blob'";
        select += (select.empty() ? "" : ", ") + blob;
        where += (where.empty() ? "" : " OR ") + blob;
    }
    // The names are the module's own; the client is bound.
    Statement st = db.prepareCached("SELECT " + select + " FROM " + quoteIdentifier(table, dialect) + " WHERE " +
                                    quoteIdentifier("ID", dialect) + " = ?1 AND (" + where + ") LIMIT 1");
    st.bind(1, Value(clientId));
    if (!st.step()) return;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Value flag = st.column(static_cast<int>(i));
        if (const auto* whole = std::get_if<std::int64_t>(&flag); whole && *whole != 0)
            throw blobDateError(table, columns[i], clientId);
    }
}

std::optional<std::int64_t> storedCategory(const Value& stored, std::string_view table, std::int64_t clientId,
                                           bool lineHasAmounts) {
    if (isNull(stored)) {
        if (!lineHasAmounts) return std::nullopt;
        throw StoredValueError("Lege categorie in tabel " + std::string(table) + ", kolom CAT, cliënt " +
                               std::to_string(clientId) + ": de regel telt zo in geen totaal; vul de categorie in");
    }
    const Currency amount = storedAmount(stored, table, "CAT", clientId);
    if (amount < Currency() || amount != Currency::fromWhole(amount.truncated()))
        throw storedValueError(stored, table, "CAT", std::to_string(clientId));
    return amount.truncated();
}

StoredValueError sumOutOfRangeError(std::string_view table, std::string_view column, std::int64_t clientId) {
    return StoredValueError("De som van kolom " + std::string(column) + " in tabel " + std::string(table) +
                            " voor cliënt " + std::to_string(clientId) + " valt buiten het bereik van een bedrag");
}

Currency summedAmount(const Value& sum, std::string_view table, std::string_view column, std::int64_t clientId) {
    if (isNull(sum)) return Currency();
    if (const auto amount = amountOf(sum)) return *amount;
    // A number the server could not hand over as an amount (its text) is out of range as well.
    throw sumOutOfRangeError(table, column, clientId);
}

std::string storedNumbersBreach(std::span<const std::string_view> columns, const backend::Dialect& dialect) {
    // The column names come from the module's own mappings and are quoted as identifiers.
    std::string where;
    for (std::string_view column : columns) {
        const std::string quoted = quoteIdentifier(column, dialect);
        if (!where.empty()) where += " OR ";
        std::string notNumber = dialect.notNumber;
        if (auto at = notNumber.find("%s"); at != std::string::npos) notNumber.replace(at, 2, quoted);
        where += notNumber + " OR abs(" + quoted + ") > " + std::to_string(StoredNumberLimit);
    }
    return where;
}

std::string storedNumbersCheckSql(std::string_view table, std::span<const std::string_view> columns,
                                  const backend::Dialect& dialect, std::string_view clientMatch) {
    std::string select;
    for (std::string_view column : columns) select += (select.empty() ? "" : ", ") + quoteIdentifier(column, dialect);
    // The client is bound.
    return "SELECT " + select + " FROM " + quoteIdentifier(table, dialect) + " WHERE " +
           quoteIdentifier("ID", dialect) + " " + std::string(clientMatch) + " AND (" +
           storedNumbersBreach(columns, dialect) + ") LIMIT 1";
}

void requireStoredNumbers(Database& db, std::string_view table, std::int64_t clientId,
                          std::span<const std::string_view> columns) {
    if (columns.empty()) return;
    Statement st = db.prepareCached(checkTexts().text(table, columns, db.dialect()));
    st.bind(1, Value(clientId));
    if (!st.step()) return;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Value value = st.column(static_cast<int>(i));
        const bool number = std::holds_alternative<std::int64_t>(value) || std::holds_alternative<double>(value) ||
                            std::holds_alternative<Currency>(value);
        if (isNull(value)) continue;
        if (number) {
            const double magnitude = std::holds_alternative<double>(value) ? std::get<double>(value)
                                     : std::holds_alternative<Currency>(value)
                                         ? std::get<Currency>(value).toDouble()
                                         : static_cast<double>(std::get<std::int64_t>(value));
            if (withinStoredNumberLimit(magnitude)) continue;
        }
        throw storedValueError(value, table, columns[i], std::to_string(clientId));
    }
}

}  // namespace woning::engine
