#include "host/ClientEdit.h"

#include "data/Constants.h"
#include "engine/Database.h"
#include "engine/Text.h"
#include "engine/Transaction.h"
#include "host/ClientList.h"
#include "host/schema/DatabasePlace.h"

namespace woning::host {

namespace {

using engine::Value;

// What the module's name fields can hold: well-formed UTF-8 of at most ClientNameSize characters.
void requireFits(const std::string& text, const char* what) {
    if (!engine::text::isValidUtf8(text))
        throw ClientInputError(std::string(what) + " bevat bytes die geen tekens zijn (geen geldige UTF-8); typ " +
                               "de naam opnieuw");
    const std::size_t length = engine::text::utf8Length(text);
    if (length > static_cast<std::size_t>(data::ClientNameSize))
        throw ClientInputError(std::string(what) + " is " + std::to_string(length) + " tekens lang, er passen er " +
                               std::to_string(data::ClientNameSize) + " in; kort de naam in");
}

void requireValid(const ClientFields& fields) {
    requireFits(fields.name, "de naam van de klant");
    requireFits(fields.partnerName, "de naam van de partner");
    if (engine::text::trimmed(fields.name).empty()) throw ClientInputError("de naam van de klant is leeg");
    if (fields.fiscalPartner && engine::text::trimmed(fields.partnerName).empty())
        throw ClientInputError("een fiscaal partner heeft een naam nodig");
}

// The client list opens a database the user may not write for reading; a change then says why
// it cannot be stored rather than SQLite's words.
void requireWritable(engine::Database& db) {
    if (!db.onServer()) host::requireWritable(db.file());
}

// An empty partner name is stored as NULL; reading it back gives an empty string again.
Value textOrNull(const std::string& text) { return text.empty() ? Value() : Value(text); }

// Both statements must list these columns first and in this order; the update's ID follows as
// parameter 4.
void bindFields(engine::Statement& statement, const ClientFields& fields) {
    statement.bind(1, Value(fields.name));
    statement.bind(2, textOrNull(fields.partnerName));
    statement.bind(3, Value(std::string(fields.fiscalPartner ? "J" : "N")));
}

}  // namespace

std::int64_t addClient(engine::Database& db, const ClientFields& fields) {
    requireValid(fields);
    requireWritable(db);
    auto insert = db.prepare("INSERT INTO Belplichtige (CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, ?)");
    bindFields(insert, fields);
    insert.step();
    return db.lastInsertRowId();
}

bool changeClient(engine::Database& db, std::int64_t id, const ClientFields& fields) {
    requireValid(fields);
    requireWritable(db);
    auto update = db.prepare("UPDATE Belplichtige SET CORRESP_NAAM = ?, P_NAAM = ?, FISCAAL_PARTNER = ? WHERE ID = ?");
    bindFields(update, fields);
    update.bind(4, Value(id));
    update.step();
    return db.changes() > 0;
}

bool deleteClient(engine::Database& db, std::int64_t id) {
    requireWritable(db);
    engine::Transaction transaction(db);
    if (!findClient(db, id)) return false;
    // On a server the client's own row is taken first, as a recalculation takes it before the
    // client's other rows: one waits for the other, and none of the rows a recalculation writes
    // can land after this deletion read the tables.
    if (db.onServer()) {
        auto hold = db.prepare("SELECT 1 FROM Belplichtige WHERE ID = ? FOR UPDATE");
        hold.bind(1, Value(id));
        if (!hold.step()) return false;
    }
    int removed = 0;
    for (const char* table : ClientTables) {
        auto remove = db.prepare(std::string("DELETE FROM ") + table + " WHERE ID = ?");
        remove.bind(1, Value(id));
        remove.step();
        removed = db.changes();
    }
    // The client's own row goes last: another desk's delete that came first leaves nothing of it
    // for this one, which then reports the client missing (and the rest rolls back).
    if (removed == 0) return false;
    transaction.commit();
    return true;
}

}  // namespace woning::host
