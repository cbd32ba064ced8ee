/*
 * Adds four fixed demo clients in one transaction, of which only the first gets dwellings, costs,
 * borrowing figures and totals. Every row goes through insertRow, which builds the statement from
 * a list of column names and values; a column left out of the list stays NULL. addClient returns
 * the number the engine gave the client, and fillCouple needs it as the ID of its rows. The
 * derived amounts are stored as constants, so a change to an input row means working them out
 * again by hand.
 */
#include "engine/Database.h"
#include "host/schema/Schema.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace woning::host {

namespace {

using engine::Value;
using Column = std::pair<const char*, Value>;

// Inserts one row; the column names are this file's own constants, the values are bound.
std::int64_t insertRow(engine::Database& db, const char* table, std::initializer_list<Column> columns) {
    // Names and marks grow in step, one mark for each column: ID and LOON give "(ID, LOON) VALUES
    // (?, ?)". The list must hold at least one column, as an empty one would make a statement
    // without columns.
    std::string names;
    std::string marks;
    for (const Column& column : columns) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += column.first;
        marks += '?';
    }
    auto insert = db.prepare(std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")");
    int index = 1;
    // Parameters are numbered from 1, in the order in which the names were joined above.
    for (const Column& column : columns) insert.bind(index++, column.second);
    insert.step();
    // Useful only after an insert into Belplichtige, whose ID is the row id on SQLite; fillCouple
    // ignores the result for the other tables.
    return db.lastInsertRowId();
}

Value text(const char* s) { return Value(std::string(s)); }
// Also used for percentages and for CAT, because those columns are REAL like the amounts; whole is
// kept for the INTEGER ID.
Value money(double amount) { return Value(amount); }
Value whole(std::int64_t n) { return Value(n); }

std::int64_t addClient(engine::Database& db, const char* name, const char* partner, const char* fiscalPartner,
                       const char* bsn, const char* birthDate, const char* address, const char* city) {
    // partner may be empty but not null, since its first character is read; an empty one is stored
    // as NULL. fiscalPartner is stored as given and is not checked against it, which lets the last
    // demo client have a partner's name together with N.
    return insertRow(db, "Belplichtige",
                     {{"CORRESP_NAAM", text(name)},
                      {"P_NAAM", *partner ? text(partner) : Value()},
                      {"FISCAAL_PARTNER", text(fiscalPartner)},
                      {"BSN", text(bsn)},
                      {"GEBOORTEDATUM", text(birthDate)},
                      {"ADRES", text(address)},
                      {"WOONPLAATS", text(city)}});
}

// A couple that moved in 2013: the old home sold on 1 February, the new one bought on that day.
// FORFAIT holds what the module computes at post for these rows (0.60 % bracket, days of 2013),
// and the borrowing rule's results what its change handler forms from the inputs: a surplus of
// 80,500 on the sale, acquisition costs of 322,000 of which 22,000 paid without new debt, so a
// reserve of 58,500 that moves as much of the new debt of 300,000 to box 3.
void fillCouple(engine::Database& db, std::int64_t id) {
    // 0.60 % of 250,000 is 1,500 for a year; 31 of 365 days give 127.40, stored as 127.
    insertRow(db, "Woning",
              {{"ID", whole(id)},
               {"CAT", money(1)},
               {"OMSCHRIJVING", text("Kerkstraat 12, Utrecht")},
               {"WOZ", money(250000)},
               {"PERC_GERECHT", money(100)},
               {"VAN", text("2013-01-01")},
               {"TOT", text("2013-01-31")},
               {"FORFAIT", money(127)}});
    // The other 334 days: 0.60 % of 300,000 is 1,800, and 1,800 * 334 / 365 = 1,647.12, stored as
    // 1,647. VAN is the day after the first dwelling's TOT, so the two periods neither overlap nor
    // leave a gap.
    insertRow(db, "Woning",
              {{"ID", whole(id)},
               {"CAT", money(1)},
               {"OMSCHRIJVING", text("Lindelaan 3, Zeist")},
               {"WOZ", money(300000)},
               {"PERC_GERECHT", money(100)},
               {"VAN", text("2013-02-01")},
               {"TOT", text("2013-12-31")},
               {"FORFAIT", money(1647)}});
    // This loan and the next add up to 240,000 + 60,000 = 300,000, the EW_SCHULD_NIEUW entered
    // below; keep the two in step.
    insertRow(db, "Woningaftr",
              {{"ID", whole(id)},
               {"CAT", money(1)},
               {"OMSCHRIJVING", text("Hypotheek ABN AMRO, annuïteit")},
               {"SALDO", money(240000)},
               {"KOSTEN", money(9600)}});
    insertRow(db, "Woningaftr",
              {{"ID", whole(id)},
               {"CAT", money(1)},
               {"OMSCHRIJVING", text("Hypotheek ABN AMRO, aflossingsvrij")},
               {"SALDO", money(60000)},
               {"KOSTEN", money(2700)}});
    insertRow(db, "Woningaftr",
              {{"ID", whole(id)},
               {"CAT", money(3)},
               {"OMSCHRIJVING", text("Afsluitkosten en taxatie")},
               {"SALDO", money(0)},
               {"KOSTEN", money(1850)}});
    // Box 1 has room for 322,000 - 80,500 = 241,500 of the new debt, and the remaining 58,500 goes
    // to box 3. No repayment is entered, so the reserve at the end of the year is the same 58,500.
    insertRow(db, "Woningalg",
              {{"ID", whole(id)},
               {"AANDEELBELPL", money(50)},
               {"AANDEELPARTNER", money(50)},
               {"LANDCODE", text("NL")},
               {"OPBRENGST_EW_OUD", money(265000)},
               {"VERKOOPKOSTEN_EW_OUD", money(4500)},
               {"EW_SCHULD_OUD", money(180000)},
               {"AANDEEL_EW_OUD", money(100)},
               {"AANKOOPPRIJS_EW_NIEUW", money(310000)},
               {"AANKOOPKOSTEN_EW_NIEUW", money(12000)},
               {"EW_SCHULD_NIEUW", money(300000)},
               {"AANDEEL_EW_NIEUW", money(100)},
               {"EW_RESERVE_EINDJAAR", money(58500)},
               {"BOX1_SCHULD", money(241500)},
               {"BOX3_SCHULD", money(58500)}});
    insertRow(db, "B_Totalen", {{"ID", whole(id)}, {"LOON", money(48250)}, {"RENTE_BOX3", money(312)}});
    insertRow(db, "P_Totalen", {{"ID", whole(id)}, {"LOON", money(31900)}, {"RENTE_BOX3", money(88)}});
}

}  // namespace

void seedDemoClients(engine::Database& db) {
    engine::Transaction transaction(db);
    // The client must exist before its other rows, as its ID is known only after this insert.
    const std::int64_t couple =
        addClient(db, "Jansen, J.P.", "Jansen-de Vries, M.", "J", "123456782", "1968-04-12", "Lindelaan 3", "Zeist");
    fillCouple(db, couple);
    // This client and the two after it get a Belplichtige row only, with nothing in the dwelling,
    // cost or totals tables.
    addClient(db, "Bakker, P.", "", "N", "111222333", "1981-11-03", "Dorpsweg 8", "Hoorn");
    addClient(db, "de Groot, A.", "de Groot-Visser, L.", "J", "222333444", "1975-06-30", "Molenstraat 21", "Delft");
    addClient(db, "Smit, K.", "Mulder, E.", "N", "333444555", "1990-01-17", "Havenkade 5", "Harlingen");
    transaction.commit();
}

}  // namespace woning::host
