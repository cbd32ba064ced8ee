#pragma once

#include "calc/BorrowingRule.h"
#include "calc/OverviewFigures.h"
#include "calc/TotalsStatements.h"
#include "engine/Currency.h"
#include "engine/Value.h"
#include "host/ClientList.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace woning::host {

// What recalc, the checks and the report form from one client's stored rows, apart from how the
// rows were read: recalc of a group, of one client, `check`, the report's staleness and the host's
// panel all hand the same rows here, so none of them can form another figure than the others.
// Nothing here reads or writes the database.

struct DwellingRow {
    std::int64_t rowid = 0;
    engine::Value cat;
    engine::Value omschrijving;
    engine::Value woz;
    engine::Value percGerecht;
    engine::Value van;
    engine::Value tot;
    engine::Value forfait;
    // Stored as a BLOB, which the engine hands over as the bytes: no date, whatever they spell.
    bool vanIsBlob = false;
    bool totIsBlob = false;
    // Where the server keeps the row while this transaction holds its lock (rowPlace in
    // RecalcWrites.h); -1 when it was read without one.
    std::int64_t place = -1;
};

// The dwelling's columns that are read after its client and row key, in the order of DwellingRow.
inline constexpr const char* DwellingColumns = "CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT";

struct CostRow {
    engine::Value cat;
    engine::Value saldo;
    engine::Value kosten;
    engine::Value omschrijving;  // read for the report only (RecalcRead::Reading::Report)
};
inline constexpr const char* CostColumns = "CAT, SALDO, KOSTEN";

// The columns of Woningalg that recalc reads, in the order of generalColumns().
enum class GeneralColumn {
    KAPITAALVERZ,
    VERHUUR,
    AANDEELBELPL,
    AANDEELPARTNER,
    OPBRENGST_EW_OUD,
    VERKOOPKOSTEN_EW_OUD,
    EW_SCHULD_OUD,
    AANDEEL_EW_OUD,
    EWR_VERLEDEN,
    AANKOOPPRIJS_EW_NIEUW,
    AANKOOPKOSTEN_EW_NIEUW,
    EW_SCHULD_NIEUW,
    KOSTEN_VERB_EW_NIEUW,
    SCHULD_VERB_EW_NIEUW,
    AFLOS_EW_SCHULD_NIEUW,
    AANDEEL_EW_NIEUW,
    EW_RESERVE_EINDJAAR,
    BOX1_SCHULD,
    BOX3_SCHULD,
    Count
};
inline constexpr std::size_t GeneralColumnCount = static_cast<std::size_t>(GeneralColumn::Count);

// "KAPITAALVERZ, ...": every column of GeneralColumn, in its order.
std::string generalColumns();

struct StoredGeneral {
    std::int64_t rowid = 0;
    std::array<engine::Value, GeneralColumnCount> values;
    std::int64_t place = -1;  // as DwellingRow::place
};

// WONING and Aftrek_EWschuld of one of the host's totals tables.
struct StoredHostRow {
    engine::Value woning;
    engine::Value aftrekEwSchuld;
};

// Everything of one client that its figures are formed from or compared with, as stored: no value
// is read by the storage contract yet, so reading never fails on a client's data.
struct ClientRows {
    std::int64_t id = 0;
    bool exists = false;                 // a row in Belplichtige
    ClientRow client;                    // its names, read for the report only
    int totalsRecords = 0;               // rows in TotWoning (more than one: no unique index)
    std::vector<engine::Value> storedTotals;  // the first record's run fields (totalsRunFields order)
    std::vector<DwellingRow> dwellings;
    std::vector<CostRow> costs;
    std::vector<StoredGeneral> general;
    int declarantRows = 0;
    StoredHostRow declarant;
    int partnerRows = 0;
    StoredHostRow partner;
    // Rows read with the client's whose ID is no whole number (7.5): the table and the ID.
    std::vector<std::pair<const char*, double>> brokenIds;
};

// Every totals field the two runs write, the dwelling run's first, each in its mappings' order.
const std::vector<std::string>& totalsRunFields();
// The same as a column list: "WONINGFF_CAT1, WONINGFF_CAT2, ...".
std::string totalsRunColumns();

// The client's general record, every amount read by the storage contract.
struct GeneralRecord {
    std::int64_t rowid = 0;
    engine::Currency values[GeneralColumnCount];
    engine::Currency at(GeneralColumn column) const { return values[static_cast<int>(column)]; }
};

// The figures the client's rows give, as the window would form them after every dwelling row and
// every input of the borrowing rule was entered again.
struct ClientFigures {
    std::vector<engine::Currency> forfaits;  // per dwelling, in the order of ClientRows::dwellings
    std::vector<engine::Currency> sums;      // per totals run field, in the order of totalsRunFields
    std::optional<GeneralRecord> general;
    calc::BorrowingFigures borrowing;        // the rule's figures for the record's inputs (none: 0)
    calc::OverviewFigures overview;
};

// Forms the figures. Throws ClientFailure (RecalcFailure.h) naming the client and the step for a
// stored value that breaks the storage contract (an amount as text, a date in another form, a
// category that is no whole number, a category left empty on a line with amounts), a period that
// gives no notional rental value, a second general record, or a figure beyond the range of an
// amount; no figure is then formed at all.
ClientFigures formFigures(const ClientRows& rows, int fiscalYear);

// What recalc writes for the client, only what differs from what is stored, so that a current
// database writes nothing. A stored EW_RESERVE_EINDJAAR is written back as it is: a reserve typed
// over the rule's figure stays until an input changes in the window; only an empty one is formed.
struct ClientWrites {
    enum class Row { Keep, Update, Insert };
    Row totals = Row::Keep;
    std::vector<std::pair<std::int64_t, engine::Currency>> forfaits;  // rowid, FORFAIT
    std::optional<std::pair<std::int64_t, std::array<engine::Currency, 3>>> borrowing;  // rowid, reserve, BOX1, BOX3
    Row declarant = Row::Keep;
    Row partner = Row::Keep;
};
ClientWrites writesFor(const ClientRows& rows, const ClientFigures& figures);

// Which of the client's stored figures a recalc would change, as a preparer names them.
enum class StaleKind { Forfait, CategoryTotals, BorrowingDebts, Reserve, DeclarantTotals, PartnerTotals };

// One stored figure that differs from what the rows give, in Dutch with where it is stored
// ("TotWoning.WONINGFF_CAT1 1.200, som van de regels 1.250").
struct StaleFigure {
    StaleKind kind;
    std::string text;
};

// Every stored figure that differs from what the rows give: a FORFAIT, a category total,
// BOX1_SCHULD or BOX3_SCHULD, an empty reserve the rule fills, and the host's totals. A missing
// totals or host totals row reads as zeros, as the module creates it. Empty when recalc would
// change nothing.
std::vector<StaleFigure> staleFigures(const ClientRows& rows, const ClientFigures& figures);

// "eigenwoningforfait", "totalen van de partner": the kind as the host's panel and check name it.
const char* staleKindText(StaleKind kind);

// Whether B_Totalen (declarant) and P_Totalen (partner) hold other figures than the overview of
// the client's rows gives; a missing row reads as zeros.
struct HostTotalsStanding {
    bool declarant = false;
    bool partner = false;
};
HostTotalsStanding hostTotalsStanding(const ClientRows& rows, const ClientFigures& figures);

// The stored EW_RESERVE_EINDJAAR when it differs from the rule's (a typed value), else nullopt;
// an empty one reads as 0.
std::optional<engine::Currency> typedReserve(const ClientFigures& figures);

// VAN and TOT of a dwelling as stored, for every reader of the row: a BLOB is no date, whatever
// its bytes spell (engine::blobDateError), and is refused before its bytes are read as text.
struct StoredPeriod {
    std::optional<engine::Date> van;
    std::optional<engine::Date> tot;
};
StoredPeriod storedPeriod(const DwellingRow& row, std::int64_t clientId);

// Whether a stored amount already holds the value a write would store: SQLite keeps amounts as
// REAL, the server as an exact numeric; anything else (NULL, an INTEGER, a text) does not, so a
// write of it is never skipped.
bool storedHolds(const engine::Value& stored, engine::Currency amount);

}  // namespace woning::host
