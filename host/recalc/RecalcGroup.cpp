/*
 * Turns clients' stored rows into database writes in two phases. Collecting forms each client's
 * figures and sorts what changed into one batch per statement; writing then hands the batches over
 * in a fixed order. Both recalc overloads start from emptied batches and differ only in where the
 * rows come from. A client whose data fails drops out during collecting, before anything of it is
 * in a batch, whereas a refused write ends the whole call with an exception.
 */
#include "host/recalc/RecalcGroup.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "host/recalc/RecalcFailure.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <vector>

namespace woning::host {

namespace {

using engine::Currency;

// The declarant and partner arrays in collect follow this order; their amounts are matched to
// columns by position only.
const std::vector<std::string> HostColumns = {"WONING", "Aftrek_EWschuld"};

// The writes of one kind that a group needs, gathered from its clients' writes and handed to
// the prepared statement at once.
struct Batch {
    RowWrites& statement;
    const char* table;
    // One key per row, with the amounts of all rows end to end in amounts: two rows of three
    // columns give 2 keys and 6 amounts.
    std::vector<std::int64_t> keys;
    std::vector<Currency> amounts;

    void add(std::int64_t key, std::span<const Currency> values = {}) {
        keys.push_back(key);
        amounts.insert(amounts.end(), values.begin(), values.end());
    }
};

// Reads the first and last id, so ids must not be empty. Ids 3, 5 and 9 give "klanten 3 t/m 9", a
// span that can also cover numbers outside the group.
std::string groupText(std::span<const std::int64_t> ids) {
    return ids.size() == 1 ? "klant " + std::to_string(ids.front())
                           : "klanten " + std::to_string(ids.front()) + " t/m " + std::to_string(ids.back());
}

}  // namespace

// byPlace_ is declared ahead of the statements in the class because setForfait_ and setBorrowing_
// choose their key column by it while being constructed.
GroupRecalc::GroupRecalc(engine::Database& db)
    : fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      reader_(db, RecalcRead::Reading::Locking),
      byPlace_(db.onServer()),
      insertTotals_(db, RowWrites::Kind::Insert, "TotWoning", "ID", totalsRunFields()),
      setTotals_(db, RowWrites::Kind::Update, "TotWoning", "ID", totalsRunFields()),
      setForfait_(db, RowWrites::Kind::Update, "Woning", byPlace_ ? PlaceKey : "rowid", {"FORFAIT"}),
      setBorrowing_(db, RowWrites::Kind::Update, "Woningalg", byPlace_ ? PlaceKey : "rowid",
                    {"EW_RESERVE_EINDJAAR", "BOX1_SCHULD", "BOX3_SCHULD"}),
      updateDeclarant_(db, RowWrites::Kind::Update, "B_Totalen", "ID", HostColumns),
      insertDeclarant_(db, RowWrites::Kind::Insert, "B_Totalen", "ID", HostColumns),
      updatePartner_(db, RowWrites::Kind::Update, "P_Totalen", "ID", HostColumns),
      insertPartner_(db, RowWrites::Kind::Insert, "P_Totalen", "ID", HostColumns) {}

// What a group is to write, of each kind.
struct GroupRecalc::Writes {
    Batch insertTotals, setTotals, setForfait, setBorrowing, updateDeclarant, insertDeclarant, updatePartner,
        insertPartner;

    std::array<Batch*, 8> all() {
        return {&insertTotals,    &setTotals,     &setForfait,   &setBorrowing,
                &updateDeclarant, &insertDeclarant, &updatePartner, &insertPartner};
    }
};

void GroupRecalc::collect(const std::vector<ClientRows>& rows, Writes& writes, Failures& failed) {
    const auto key = [&](std::int64_t rowid, std::int64_t place) {
        if (!byPlace_) return rowid;
        // A place of -1 means the row was read without its lock; stopping here keeps that -1 from
        // being used as a key.
        if (place < 0) throw std::logic_error("GroupRecalc: a row read without its place");
        return place;
    };
    for (const ClientRows& client : rows) {
        if (!client.exists) {
            failed.emplace_back(client.id, "klant " + std::to_string(client.id) + " bestaat niet");
            continue;
        }
        ClientFigures figures;
        try {
            figures = formFigures(client, fiscalYear_);
        } catch (const ClientFailure& failure) {
            // formFigures throws before any add for this client, so skipping it leaves no partial
            // writes behind. Other exception types pass through and end the group.
            failed.emplace_back(client.id, failure.what());
            continue;
        }
        const ClientWrites clientWrites = writesFor(client, figures);
        // The forfaits to write come in the order of the client's dwellings.
        std::size_t dwelling = 0;
        // The index only moves forward: with dwellings 4, 7, 9 and forfaits for 7 and 9 it goes
        // from 0 to 1 to 2. A forfait out of that order would run to the end and throw.
        for (const auto& [rowid, forfait] : clientWrites.forfaits) {
            while (dwelling < client.dwellings.size() && client.dwellings[dwelling].rowid != rowid) ++dwelling;
            if (dwelling == client.dwellings.size()) throw std::logic_error("GroupRecalc: a forfait of no dwelling");
            writes.setForfait.add(key(rowid, client.dwellings[dwelling].place), std::span(&forfait, 1));
        }
        if (clientWrites.totals == ClientWrites::Row::Insert) writes.insertTotals.add(client.id, figures.sums);
        if (clientWrites.totals == ClientWrites::Row::Update) writes.setTotals.add(client.id, figures.sums);
        // front() is the record meant, since formFigures refuses a client with a second general
        // record.
        if (clientWrites.borrowing)
            writes.setBorrowing.add(key(clientWrites.borrowing->first, client.general.front().place),
                                    clientWrites.borrowing->second);
        const Currency declarant[] = {figures.overview.CALC_AANDEELBELPL, figures.overview.CALC_AFTREK_EWSCHULD_BPL};
        const Currency partner[] = {figures.overview.CALC_AANDEELPARTNER, figures.overview.CALC_AFTREK_EWSCHULD_PAR};
        if (clientWrites.declarant == ClientWrites::Row::Insert) writes.insertDeclarant.add(client.id, declarant);
        if (clientWrites.declarant == ClientWrites::Row::Update) writes.updateDeclarant.add(client.id, declarant);
        if (clientWrites.partner == ClientWrites::Row::Insert) writes.insertPartner.add(client.id, partner);
        if (clientWrites.partner == ClientWrites::Row::Update) writes.updatePartner.add(client.id, partner);
    }
}

void GroupRecalc::write(std::span<const std::int64_t> clientIds, Writes& writes) {
    for (Batch* batch : writes.all()) {
        // Counted before the statement runs, so that a batch that throws is included.
        rowsWritten_ += batch->keys.size();
        try {
            batch->statement.write(batch->keys, batch->amounts);
        } catch (const std::exception& error) {
            // Only a failure scoped to a client is rewrapped with the group and table; anything
            // else keeps its own type for the caller.
            if (failureScope(error) != FailureScope::Client) throw;
            throw ClientFailure(groupText(clientIds) + ": " + batch->table + ": " + error.what());
        }
    }
}

GroupRecalc::Writes& GroupRecalc::noWrites() {
    // The initialisers must follow the member order of Writes: all eight are the same type, so a
    // swapped pair would still compile and write through the wrong statement.
    if (!writes_)
        writes_.reset(new Writes{{insertTotals_, "TotWoning"},
                                 {setTotals_, "TotWoning"},
                                 {setForfait_, "Woning"},
                                 {setBorrowing_, "Woningalg"},
                                 {updateDeclarant_, "B_Totalen"},
                                 {insertDeclarant_, "B_Totalen"},
                                 {updatePartner_, "P_Totalen"},
                                 {insertPartner_, "P_Totalen"}});
    // Also discards what a previous group left behind when it threw before or during its writes.
    for (Batch* batch : writes_->all()) {
        batch->keys.clear();
        batch->amounts.clear();
    }
    return *writes_;
}

// Defined here because unique_ptr needs the complete Writes type to delete it.
GroupRecalc::~GroupRecalc() = default;

GroupRecalc::Failures GroupRecalc::recalc(std::span<const std::int64_t> clientIds) {
    Failures failed;
    Writes& writes = noWrites();
    // 250 clients are read as 100, 100 and 50. Each read refills the same rows_, so collect must
    // be done with a portion before the next is read.
    for (std::size_t first = 0; first < clientIds.size(); first += ClientsInHand)
        collect(read(clientIds.subspan(first, std::min(ClientsInHand, clientIds.size() - first))), writes, failed);
    write(clientIds, writes);
    return failed;
}

// The ids serve only to name the group in an error; what is written follows from rows alone.
GroupRecalc::Failures GroupRecalc::recalc(std::span<const std::int64_t> clientIds,
                                          const std::vector<ClientRows>& rows) {
    Failures failed;
    Writes& writes = noWrites();
    collect(rows, writes, failed);
    write(clientIds, writes);
    return failed;
}

}  // namespace woning::host
