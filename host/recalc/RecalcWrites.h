#pragma once

#include "engine/Currency.h"
#include "engine/Database.h"
#include "engine/Statement.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace woning::host {

// The server's text form of an array of IDs ("{1,2,3}"), so that one statement with one parameter
// serves a group of any size.
std::string idArrayText(std::span<const std::int64_t> ids);

// A server row's place in its table (its ctid, "(block,offset)") as one number. A row that this
// transaction read with a lock stays at that place until the transaction itself writes it: no
// other connection may update or delete it meanwhile, and nothing moves a live row. Writing such
// a row by its place (the key column PlaceKey) spares the server a descent of the row-key index
// for every row written. nullopt for text in another form.
inline constexpr const char* PlaceKey = "ctid";
std::optional<std::int64_t> rowPlace(std::string_view text);

// The statement for writes of one kind, prepared once for every group; the rows themselves are
// the caller's, handed over when the group's reading is done, so that no row is written under an
// open cursor over its table and nothing of one group can be left for the next. On a server the
// rows go in one statement (a round trip costs more than all the server's work on a group); on
// SQLite a statement of SqliteRowsPerStatement rows as bound parameters takes them, the rows that
// are left over one at a time: no round trip to save there, but every statement's start and end
// cost more than its row's write, and bound values need no array parsing.
class RowWrites {
public:
    // Rows per SQLite statement: enough that a statement's start and end no longer count, few
    // enough that a group of one client is not written through a statement it cannot fill.
    static constexpr std::size_t SqliteRowsPerStatement = 64;

    enum class Kind {
        Update,  // SET the columns of the rows whose key column holds the key
        Insert,  // a new row of the key and the columns
    };
    // The table, the key column (a row key or ID) and the amounts columns; the connection must
    // outlive this object.
    RowWrites(engine::Database& db, Kind kind, const std::string& table, const std::string& key,
              const std::vector<std::string>& columns);

    std::size_t columns() const { return columns_; }

    // Writes the rows: keys[i] with amounts[i * columns() ...]. A refused write throws, as the
    // statement's error. By PlaceKey every key must be the place of a row this transaction holds,
    // and a place that holds no row (which only a row moved by this transaction's own write
    // would leave) throws an engine::EngineError about the rows, as a refused write.
    void write(std::span<const std::int64_t> keys, std::span<const engine::Currency> amounts);

private:
    void bindRow(engine::Statement& statement, int first, std::int64_t key, std::span<const engine::Currency> amounts);

    engine::Database& db_;
    Kind kind_;
    std::string table_;
    std::string key_;
    std::vector<std::string> columnNames_;
    engine::Statement statement_;
    bool perRow_;
    bool byPlace_;
    std::size_t columns_;
    // SQLite's statement of SqliteRowsPerStatement rows, prepared when a write first fills it, so
    // that a run of one client does not prepare what it never uses.
    std::optional<engine::Statement> rows_;
};

}  // namespace woning::host
