#include "host/recalc/RecalcGroup.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "host/recalc/RecalcFailure.h"

#include <exception>
#include <stdexcept>
#include <vector>

namespace woning::host {

namespace {

using engine::Currency;

const std::vector<std::string> HostColumns = {"WONING", "Aftrek_EWschuld"};

// The writes of one kind that a group needs, gathered from its clients' writes and handed to
// the prepared statement at once.
struct Batch {
    RowWrites& statement;
    const char* table;
    std::vector<std::int64_t> keys;
    std::vector<Currency> amounts;

    void add(std::int64_t key, std::span<const Currency> values = {}) {
        keys.push_back(key);
        amounts.insert(amounts.end(), values.begin(), values.end());
    }
};

std::string groupText(std::span<const std::int64_t> ids) {
    return ids.size() == 1 ? "klant " + std::to_string(ids.front())
                           : "klanten " + std::to_string(ids.front()) + " t/m " + std::to_string(ids.back());
}

}  // namespace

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

GroupRecalc::Failures GroupRecalc::recalc(std::span<const std::int64_t> clientIds,
                                          const std::vector<ClientRows>& rows) {
    Failures failed;
    const auto key = [&](std::int64_t rowid, std::int64_t place) {
        if (!byPlace_) return rowid;
        if (place < 0) throw std::logic_error("GroupRecalc: a row read without its place");
        return place;
    };

    Batch insertTotals{insertTotals_, "TotWoning"}, setTotals{setTotals_, "TotWoning"},
        setForfait{setForfait_, "Woning"}, setBorrowing{setBorrowing_, "Woningalg"},
        updateDeclarant{updateDeclarant_, "B_Totalen"}, insertDeclarant{insertDeclarant_, "B_Totalen"},
        updatePartner{updatePartner_, "P_Totalen"}, insertPartner{insertPartner_, "P_Totalen"};
    for (const ClientRows& client : rows) {
        if (!client.exists) {
            failed.emplace_back(client.id, "klant " + std::to_string(client.id) + " bestaat niet");
            continue;
        }
        ClientFigures figures;
        try {
            figures = formFigures(client, fiscalYear_);
        } catch (const ClientFailure& failure) {
            failed.emplace_back(client.id, failure.what());
            continue;
        }
        const ClientWrites writes = writesFor(client, figures);
        // The forfaits to write come in the order of the client's dwellings.
        std::size_t dwelling = 0;
        for (const auto& [rowid, forfait] : writes.forfaits) {
            while (dwelling < client.dwellings.size() && client.dwellings[dwelling].rowid != rowid) ++dwelling;
            if (dwelling == client.dwellings.size()) throw std::logic_error("GroupRecalc: a forfait of no dwelling");
            setForfait.add(key(rowid, client.dwellings[dwelling].place), std::span(&forfait, 1));
        }
        if (writes.totals == ClientWrites::Row::Insert) insertTotals.add(client.id, figures.sums);
        if (writes.totals == ClientWrites::Row::Update) setTotals.add(client.id, figures.sums);
        if (writes.borrowing)
            setBorrowing.add(key(writes.borrowing->first, client.general.front().place), writes.borrowing->second);
        const Currency declarant[] = {figures.overview.CALC_AANDEELBELPL, figures.overview.CALC_AFTREK_EWSCHULD_BPL};
        const Currency partner[] = {figures.overview.CALC_AANDEELPARTNER, figures.overview.CALC_AFTREK_EWSCHULD_PAR};
        if (writes.declarant == ClientWrites::Row::Insert) insertDeclarant.add(client.id, declarant);
        if (writes.declarant == ClientWrites::Row::Update) updateDeclarant.add(client.id, declarant);
        if (writes.partner == ClientWrites::Row::Insert) insertPartner.add(client.id, partner);
        if (writes.partner == ClientWrites::Row::Update) updatePartner.add(client.id, partner);
    }
    for (Batch* batch : {&insertTotals, &setTotals, &setForfait, &setBorrowing, &updateDeclarant, &insertDeclarant,
                         &updatePartner, &insertPartner}) {
        rowsWritten_ += batch->keys.size();
        try {
            batch->statement.write(batch->keys, batch->amounts);
        } catch (const std::exception& error) {
            if (failureScope(error) != FailureScope::Client) throw;
            throw ClientFailure(groupText(clientIds) + ": " + batch->table + ": " + error.what());
        }
    }
    return failed;
}

}  // namespace woning::host
