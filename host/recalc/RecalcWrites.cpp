/*
 * Builds the SQL that writes recalculated amounts back by key, and runs it for a list of rows. The
 * constructor prepares one statement: on a server one that takes whole arrays, on SQLite one for a
 * single row, with a second for a full block of rows prepared when a write first needs it. write()
 * takes the amounts row after row; the SQLite path binds them as they lie, the server path turns
 * them into one array per column. The parameter numbers in the SQL builders must agree with the
 * bind positions in write() and bindRow().
 */
#include "host/recalc/RecalcWrites.h"

#include "engine/Errors.h"
#include "engine/Value.h"

#include <charconv>
#include <stdexcept>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Value;

std::string parameter(std::size_t number) {
    std::string text = "?";
    return text += std::to_string(number);
}

// SQLite's statement for one row (the key is ?1, the amounts ?2 ...) or for several, each row's
// key and amounts the next parameters: an update then joins the rows as a list of values with its
// table by the key, which the key's index finds row by row.
std::string rowsStatement(RowWrites::Kind kind, const std::string& table, const std::string& key,
                          const std::vector<std::string>& columns, std::size_t rows) {
    // The numbering runs on across rows: two rows of two columns give (?1, ?2, ?3), (?4, ?5, ?6).
    // The inner loop goes one past the columns because the key takes the first place in its row.
    std::string values;
    std::size_t number = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        values += row ? ", (" : "(";
        for (std::size_t i = 0; i <= columns.size(); ++i) values += (i ? ", " : "") + parameter(++number);
        values += ")";
    }
    if (kind == RowWrites::Kind::Update) {
        std::string set;
        // One row needs no list of values: the key is ?1 and column i is ?(i + 2), which is what
        // bindRow fills when it starts at 1.
        if (rows == 1) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                set += (i ? ", " : "") + columns[i] + " = " + parameter(i + 2);
            return "UPDATE " + table + " SET " + set + " WHERE " + key + " = ?1";
        }
        // A list of values names its columns column1, column2, ...: the key first.
        for (std::size_t i = 0; i < columns.size(); ++i)
            set += (i ? ", " : "") + columns[i] + " = v.column" + std::to_string(i + 2);
        return "UPDATE " + table + " SET " + set + " FROM (VALUES " + values + ") AS v WHERE " + table + "." + key +
               " = v.column1";
    }
    std::string names = key;
    for (const std::string& column : columns) names += ", " + column;
    return "INSERT INTO " + table + " (" + names + ") VALUES " + values;
}

// The server's statement for every row at once: the keys as one array parameter (?1), each
// column's amounts as another, in the arrays' text form so that one statement serves any number
// of rows.
std::string batchStatement(RowWrites::Kind kind, const std::string& table, const std::string& key,
                           const std::vector<std::string>& columns) {
    // unnest over several arrays pairs their elements by position, so the i-th elements together
    // make one row; the size check in write() keeps the arrays equally long. One column gives
    // unnest(CAST(?1 AS bigint[]), CAST(?2 AS numeric[])) AS v(k, c1).
    std::string arrays = std::string("unnest(CAST(?1 AS ") + (key == PlaceKey ? "tid" : "bigint") + "[])";
    std::string names = "k";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        arrays += ", CAST(" + parameter(i + 2) + " AS numeric[])";
        names += ", c" + std::to_string(i + 1);
    }
    const std::string rows = arrays + ") AS v(" + names + ")";
    if (kind == RowWrites::Kind::Insert) {
        std::string target = key;
        for (const std::string& column : columns) target += ", " + column;
        // SELECT * relies on target and names both listing the key first and then the columns in
        // the same order.
        return "INSERT INTO " + table + " (" + target + ") SELECT * FROM " + rows;
    }
    std::string set;
    for (std::size_t i = 0; i < columns.size(); ++i)
        set += (i ? ", " : "") + columns[i] + " = v.c" + std::to_string(i + 1);
    return "UPDATE " + table + " SET " + set + " FROM " + rows + " WHERE " + table + "." + key + " = v.k";
}

// Joins the elements without quoting them, so text must return something free of commas, braces
// and quotes, or quote it itself as placeText does. A count of zero gives {}.
template <class Number, class Text>
std::string arrayText(std::size_t count, Number&& number, Text&& text) {
    std::string out = "{";
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        out += text(number(i));
    }
    return out + "}";
}

// One more than the largest 16-bit offset, so block and offset share one number without
// overlapping: (1,3) becomes 1 * 65536 + 3 = 65539, and placeText divides it back.
constexpr std::int64_t OffsetsPerBlock = 1 << 16;

// A place as the server writes a tid, quoted for an array's text form.
std::string placeText(std::int64_t place) {
    return "\"(" + std::to_string(place / OffsetsPerBlock) + "," + std::to_string(place % OffsetsPerBlock) + ")\"";
}

}  // namespace

std::string idArrayText(std::span<const std::int64_t> ids) {
    return arrayText(
        ids.size(), [&](std::size_t i) { return ids[i]; }, [](std::int64_t id) { return std::to_string(id); });
}

std::optional<std::int64_t> rowPlace(std::string_view text) {
    std::uint32_t block = 0;
    std::uint16_t offset = 0;
    if (text.size() < 5 || text.front() != '(' || text.back() != ')') return std::nullopt;
    const char* end = text.data() + text.size() - 1;
    // from_chars refuses a number too large for its type, so an offset above 65535 cannot spill
    // into the block. The parses must also stop exactly at the comma and at the closing bracket,
    // which turns away (1,3x).
    const auto [comma, blockError] = std::from_chars(text.data() + 1, end, block);
    if (blockError != std::errc() || comma == end || *comma != ',') return std::nullopt;
    const auto [last, offsetError] = std::from_chars(comma + 1, end, offset);
    if (offsetError != std::errc() || last != end) return std::nullopt;
    return static_cast<std::int64_t>(block) * OffsetsPerBlock + offset;
}

RowWrites::RowWrites(engine::Database& db, Kind kind, const std::string& table, const std::string& key,
                     const std::vector<std::string>& columns)
    : db_(db),
      kind_(kind),
      table_(table),
      key_(key),
      columnNames_(columns),
      statement_(db.prepare(db.onServer() ? batchStatement(kind, table, key, columns)
                                          : rowsStatement(kind, table, key, columns, 1))),
      perRow_(!db.onServer()),
      byPlace_(key == PlaceKey),
      columns_(columns.size()) {
    if (byPlace_ && perRow_) throw std::logic_error("RowWrites: a row's place is a server's");
}

void RowWrites::bindRow(engine::Statement& statement, int first, std::int64_t key, std::span<const Currency> amounts) {
    statement.bind(first, Value(key));
    for (std::size_t i = 0; i < columns_; ++i) statement.bind(first + 1 + static_cast<int>(i), Value(amounts[i]));
}

void RowWrites::write(std::span<const std::int64_t> keys, std::span<const Currency> amounts) {
    if (amounts.size() != keys.size() * columns_) throw std::logic_error("RowWrites: another number of amounts than columns");
    if (keys.empty()) return;
    if (perRow_) {
        const auto rowAmounts = [&](std::size_t row) { return amounts.subspan(row * columns_, columns_); };
        std::size_t row = 0;
        if (keys.size() >= SqliteRowsPerStatement && !rows_)
            rows_.emplace(db_.prepare(rowsStatement(kind_, table_, key_, columnNames_, SqliteRowsPerStatement)));
        // Full blocks go first, then single rows: 130 rows take two statements of 64 and two of
        // one. row never passes keys.size(), so the unsigned subtraction cannot wrap.
        for (; keys.size() - row >= SqliteRowsPerStatement; row += SqliteRowsPerStatement) {
            engine::Statement::ResetGuard use(*rows_);
            // Row i of the block starts at parameter i * (columns_ + 1) + 1: with two columns the
            // third row's key is ?7 and its amounts are ?8 and ?9.
            for (std::size_t i = 0; i < SqliteRowsPerStatement; ++i)
                bindRow(*rows_, static_cast<int>(i * (columns_ + 1)) + 1, keys[row + i], rowAmounts(row + i));
            rows_->exec();
        }
        for (; row < keys.size(); ++row) {
            engine::Statement::ResetGuard use(statement_);
            bindRow(statement_, 1, keys[row], rowAmounts(row));
            statement_.exec();
        }
        return;
    }
    engine::Statement::ResetGuard use(statement_);
    statement_.bind(1, Value(byPlace_ ? arrayText(
                                            keys.size(), [&](std::size_t i) { return keys[i]; }, placeText)
                                      : idArrayText(keys)));
    // Gathers column c by stepping a whole row at a time: with two columns, column 1 of row 3
    // (both from 0) is amounts[7].
    for (std::size_t c = 0; c < columns_; ++c)
        statement_.bind(static_cast<int>(c) + 2,
                        Value(arrayText(
                            keys.size(), [&](std::size_t i) { return amounts[i * columns_ + c]; },
                            [](const Currency& amount) { return amount.toString(); })));
    // A place listed twice also makes this count fall short, since the server updates a row at
    // most once per statement.
    const int written = statement_.exec();
    // A row not where it was read would silently keep its old figure; the caller does the rows'
    // clients again, each read anew.
    if (byPlace_ && written != static_cast<int>(keys.size()))
        throw engine::EngineError(table_ + ": " + std::to_string(static_cast<long long>(keys.size()) - written) +
                                  " van de " + std::to_string(keys.size()) +
                                  " rijen stonden niet meer waar ze gelezen waren; herbereken opnieuw");
}

}  // namespace woning::host
