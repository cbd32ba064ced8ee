#pragma once

#include "engine/Currency.h"
#include "engine/Database.h"
#include "engine/Statement.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace woning::host {

// The server's text form of an array of IDs ("{1,2,3}"), so that one statement with one parameter
// serves a group of any size.
std::string idArrayText(std::span<const std::int64_t> ids);

// The statement for writes of one kind, prepared once for every group; the rows themselves are
// the caller's, handed over when the group's reading is done, so that no row is written under an
// open cursor over its table and nothing of one group can be left for the next. On a server the
// rows go in one statement (a round trip costs more than all the server's work on a group); on
// SQLite the statement runs once per row, which costs no round trip and needs no array parsing.
class RowWrites {
public:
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
    // statement's error.
    void write(std::span<const std::int64_t> keys, std::span<const engine::Currency> amounts);

private:
    engine::Statement statement_;
    bool perRow_;
    std::size_t columns_;
};

}  // namespace woning::host
