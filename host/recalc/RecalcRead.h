#pragma once

#include "engine/Database.h"
#include "host/recalc/RecalcFigures.h"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace woning::host {

// Reads every row that a group of clients' figures are formed from or compared with, one
// statement per table for the whole group: on a server every statement is a round trip, which
// costs more than all of SQLite's work for a client, and on SQLite a statement's start costs more
// than reading the rows it finds. Only reads, so it serves a database opened for reading too.
// The statements are prepared on construction, and the connection must outlive this object.
class RecalcRead {
public:
    // What is read beside the rows the figures come from. The report and the checks also show the
    // client's names and every line's description, and list the dwellings and lines in the order
    // the database sorts them in (by category, start date and entry; an empty value first on
    // SQLite and last on a server); recalc needs none of that.
    // recalc's own reading locks on a server every row as it reads it, for the rest of the
    // transaction (RecalcLocks.h says why): the client's Belplichtige row for its key, the others
    // for update, table by table in the order every lock is taken and by rowid within a table.
    // On SQLite it is the figures' reading, as the transaction's write lock holds every row.
    enum class Reading { Figures, Report, Locking };

    explicit RecalcRead(engine::Database& db, Reading reading = Reading::Figures);

    // Whether the group is read in one piece on this connection. On SQLite a group's statements
    // read the range from its least to its greatest ID, so a group whose IDs lie scattered among
    // many other clients' (a list typed on the command line) is done client by client instead.
    bool readsAsOne(std::span<const std::int64_t> clientIds) const;

    // Every row of the clients, in the group's order, on the caller's transaction (on a server
    // locked as it is read, or after RecalcLocks took them, so that a client deleted meanwhile
    // reads as gone). A row whose ID is no whole number (1.5, stored by another program) is its
    // whole part's, whose figures it then fails. On a server a row another connection holds past
    // the wait fails the read as any statement does (engine::EngineError).
    std::vector<ClientRows> read(std::span<const std::int64_t> clientIds);
    // The same into rows, each of them read anew; what their vectors held is dropped, their room
    // kept, so that a run of many groups does not take and give back the same memory each time.
    void read(std::span<const std::int64_t> clientIds, std::vector<ClientRows>& rows);

    // A row read with a group whose ID is none of the group's clients': its table and its ID as
    // stored (a whole number, or what another program left, 7.5).
    struct OtherRow {
        const char* table;
        std::variant<std::int64_t, double> id;
    };
    // The report's reading of a stretch of IDs (Reading::Report): every row whose ID lies from the
    // group's least up to `before` (not included; none: up to idsPast(greatest)), the group's as
    // read() reads them and every other row's ID in others, those whose ID is no whole number too.
    // A run over every client reads from each group's least ID to the next group's, so that the
    // groups together see every row between the least and the greatest client's ID once, also the
    // rows of IDs that no client has, in one sweep with the clients' own.
    void readStretch(std::span<const std::int64_t> clientIds, std::optional<std::int64_t> before,
                     std::vector<ClientRows>& rows, std::vector<OtherRow>& others);

    // One statement per table, each naming the group's clients one way.
    struct Statements {
        engine::Statement clients;
        engine::Statement dwellings;
        engine::Statement costs;
        engine::Statement general;
        engine::Statement totalsRows;
        engine::Statement declarantRows;
        engine::Statement partnerRows;
    };

private:
    void readInto(std::span<const std::int64_t> clientIds, std::vector<ClientRows>& rows,
                  const std::optional<std::int64_t>* before, std::vector<OtherRow>* others);

    bool server_;
    // Whether each row's place is read beside it (DwellingRow::place), for writes by place.
    bool places_;
    // By the range of the group's IDs; on a server also by their list, for a group with others'
    // IDs among its own.
    Statements range_;
    std::optional<Statements> list_;
};

// The first ID past greatest as a range of IDs read up to greatest ends: greatest + 1, and past
// the greatest whole number a REAL, which compares with any INTEGER.
engine::Value idsPast(std::int64_t greatest);

}  // namespace woning::host
