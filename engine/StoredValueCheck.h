#pragma once

#include "engine/Backend.h"
#include "engine/Currency.h"
#include "engine/Date.h"
#include "engine/Errors.h"
#include "engine/Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace woning::engine {

class Database;

// The largest magnitude of a stored number the module reads: a whole number of units that a
// currency amount (a 64-bit count of ten-thousandths) still holds. Beyond it, and for infinity or
// NaN, a number or amount column breaks the storage contract.
inline constexpr std::int64_t StoredNumberLimit = 922'337'203'685'477;

// True for a double within ±StoredNumberLimit (so not NaN or infinite).
bool withinStoredNumberLimit(double value);

// The error for a sum over a client's rows that leaves the range of an amount although every
// value passed: "De som van kolom C in tabel T voor cliënt N valt buiten het bereik van een bedrag".
StoredValueError sumOutOfRangeError(std::string_view table, std::string_view column, std::int64_t clientId);

// A SUM over the client's rows of an amount column as a currency amount: NULL (no rows) is 0, a
// sum beyond the range throws sumOutOfRangeError. The rows themselves are checked before
// (requireStoredNumbers).
Currency summedAmount(const Value& sum, std::string_view table, std::string_view column, std::int64_t clientId);

// The error for a stored value that breaks the storage contract: "Ongeldige opgeslagen waarde
// '<value>' in tabel T, kolom C, cliënt N", with a note on the date form for a date column. The
// value is quoted as stored: a text by its printable characters only (a blob or a text with
// control characters), a number in full without an exponent (1000000000000000, not 1e+15) up to
// 2^53, beyond it by its shortest digits with one (9.223372036854776e+18), since a double holds
// no more of them.
// An empty client leaves the client out.
StoredValueError storedValueError(const Value& stored, std::string_view table, std::string_view column,
                                  std::string_view client, bool dateColumn = false);

// A value read straight from storage by the storage contract: an amount is a number (INTEGER or
// REAL) within the currency range, a date the text YYYY-MM-DD; only NULL is empty (0, nullopt).
// Anything else throws storedValueError for that table, column and client.
Currency storedAmount(const Value& stored, std::string_view table, std::string_view column, std::int64_t clientId);
std::optional<Date> storedDate(const Value& stored, std::string_view table, std::string_view column,
                               std::int64_t clientId);

// A date stored as a BLOB is no date, whatever its bytes spell: "Datum als binaire waarde
// opgeslagen in tabel T, kolom C, cliënt N: sla de datum op als tekst JJJJ-MM-DD". The engine
// hands a BLOB over as its bytes, so only the storage class tells it from the text, and a row
// read as a date would no longer match what is stored when it is written back.
StoredValueError blobDateError(std::string_view table, std::string_view column, std::int64_t clientId);
// The same for a client as its row holds it (empty: none named).
StoredValueError blobDateError(std::string_view table, std::string_view column, std::string_view client);

// Throws blobDateError for the first row of the client in `table` whose value in one of
// `columns` is stored as a BLOB. Only SQLite can store one in a date column.
void requireTextDates(Database& db, std::string_view table, std::int64_t clientId,
                      std::span<const std::string_view> columns);

// A category as stored, by the same contract: a whole number of 0 or more (one outside the
// mappings counts in no total); NULL only on a line without amounts, which counts nowhere
// (nullopt). Anything else, and an empty category beside an amount, throws StoredValueError
// naming the table, the value and the client: such a line would drop out of every total without
// a word. Which amounts make a line is the table's (data/StoredRows.h).
std::optional<std::int64_t> storedCategory(const Value& stored, std::string_view table, std::int64_t clientId,
                                           bool lineHasAmounts);

// Throws StoredValueError, naming the value, the table, the column and the client, for the first
// row of the client (ID = clientId) in `table` whose value in one of `columns` is not stored as a
// number: text or a blob, or a number beyond the range of an amount. SQL sums read such text by
// its leading digits ('200.000,00' as 200, '8000 euro' as 8000), so a sum over the client's rows is
// only formed after this check. NULL is an empty value and passes.
void requireStoredNumbers(Database& db, std::string_view table, std::int64_t clientId,
                          std::span<const std::string_view> columns);

// The condition, over one row, that requireStoredNumbers looks for: true where a value of one of
// the columns is no number or beyond the range of an amount. A statement that reads the rows
// anyway can carry "max(CASE WHEN <this> THEN 1 ELSE 0 END)" and call requireStoredNumbers, for
// the message, only when it is 1.
std::string storedNumbersBreach(std::span<const std::string_view> columns, const backend::Dialect& dialect = {});

// The statement requireStoredNumbers runs: parameter 1 is the client; a row back is a breach.
// clientMatch follows the ID column: "= ?1" for one client, or a condition over a set of them.
std::string storedNumbersCheckSql(std::string_view table, std::span<const std::string_view> columns,
                                  const backend::Dialect& dialect = {}, std::string_view clientMatch = "= ?1");

}  // namespace woning::engine
