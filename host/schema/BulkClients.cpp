/*
 * Fills the suite's tables with any number of generated clients whose values follow from the loop
 * counters alone, so the same arguments give the same amounts on every run. Seven statements are
 * prepared once and run again for each client, each one bound, stepped and reset in turn. The
 * client row goes first, because the engine numbers it and every other row carries that number.
 * The commit follows the last client.
 */
#include "engine/Database.h"
#include "host/schema/Schema.h"

#include <cstdint>
#include <string>

namespace woning::host {

using engine::Value;

void seedBulkClients(engine::Database& db, int clients, int dwellingsPerClient, int costLinesPerClient) {
    engine::Transaction transaction(db);
    auto client = db.prepare("INSERT INTO Belplichtige (CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER) VALUES (?, ?, ?)");
    auto dwelling = db.prepare(
        "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) "
        "VALUES (?, 1, ?, ?, 100, '2013-01-01', '2013-12-31', ?)");
    auto costLine = db.prepare("INSERT INTO Woningaftr (ID, CAT, OMSCHRIJVING, SALDO, KOSTEN) VALUES (?, ?, ?, ?, ?)");
    auto general = db.prepare("INSERT INTO Woningalg (ID, AANDEELBELPL, AANDEELPARTNER) VALUES (?, ?, ?)");
    auto totals = db.prepare("INSERT INTO TotWoning (ID) VALUES (?)");
    auto declarantTotals = db.prepare("INSERT INTO B_Totalen (ID, LOON) VALUES (?, ?)");
    auto partnerTotals = db.prepare("INSERT INTO P_Totalen (ID, LOON) VALUES (?, ?)");

    const Value dwellingText(std::string("Bulkstraat"));
    const Value costText(std::string("Hypotheek"));
    for (int c = 0; c < clients; ++c) {
        // Odd counters get the partner: c = 0 gives Klant 1 without one, c = 1 gives Klant 2 with
        // Partner 2 and J.
        const bool partner = c % 2 == 1;
        client.bind(1, Value("Klant " + std::to_string(c + 1)));
        client.bind(2, partner ? Value("Partner " + std::to_string(c + 1)) : Value());
        client.bind(3, Value(std::string(partner ? "J" : "N")));
        client.step();
        client.reset();
        // Read before the next insert, since on SQLite a row added to any other table would
        // replace the last row id.
        const Value id(db.lastInsertRowId());

        for (int d = 0; d < dwellingsPerClient; ++d) {
            // Runs from 200,000 to 499,000 and then starts again: c = 299 with d = 1 gives 300 %
            // 300 = 0, so 200,000.
            const double woz = 200000.0 + 1000.0 * ((c + d) % 300);
            dwelling.bind(1, id);
            dwelling.bind(2, dwellingText);
            dwelling.bind(3, Value(woz));
            // 0.60 % of the value for a whole year, matching the fixed VAN and TOT: 200,000 gives
            // 1,200.
            dwelling.bind(4, Value(woz * 0.006));
            dwelling.step();
            dwelling.reset();
        }
        for (int k = 0; k < costLinesPerClient; ++k) {
            costLine.bind(1, id);
            // The category cycles through 1 to 4, so the fifth line (k = 4) is category 1 again,
            // with a SALDO of 102,000 and KOSTEN of 4,100.
            costLine.bind(2, Value(static_cast<double>(k % 4 + 1)));
            costLine.bind(3, costText);
            costLine.bind(4, Value(100000.0 + 500.0 * k));
            costLine.bind(5, Value(4000.0 + 25.0 * k));
            costLine.step();
            costLine.reset();
        }
        general.bind(1, id);
        general.bind(2, Value(partner ? 50.0 : 100.0));
        general.bind(3, partner ? Value(50.0) : Value());
        general.step();
        general.reset();
        totals.bind(1, id);
        totals.step();
        totals.reset();
        declarantTotals.bind(1, id);
        declarantTotals.bind(2, Value(40000.0));
        declarantTotals.step();
        declarantTotals.reset();
        partnerTotals.bind(1, id);
        // The row is inserted without a partner too, with LOON left NULL, so each client has one
        // row in P_Totalen.
        partnerTotals.bind(2, partner ? Value(30000.0) : Value());
        partnerTotals.step();
        partnerTotals.reset();
    }
    transaction.commit();
    analyzeSuiteTables(db);
}

}  // namespace woning::host
