/*
 * Forms the figures of one client from rows already read into ClientRows, and says how the stored
 * figures compare with them. formFigures comes first: it checks the stored values, applies the
 * forfait, borrowing and overview rules, and throws at the first value it cannot accept, so a
 * ClientFigures that is returned is complete. writesFor, staleFigures, hostTotalsStanding and
 * typedReserve only compare that result with the same rows. They rely on two orders: forfaits runs
 * parallel to rows.dwellings, and sums and storedTotals follow totalsRunFields, dwelling fields
 * before cost fields.
 */
#include "host/recalc/RecalcFigures.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "data/StoredRows.h"
#include "engine/Errors.h"
#include "engine/StoredValueCheck.h"
#include "host/HostTotals.h"
#include "host/recalc/RecalcFailure.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <exception>
#include <iterator>
#include <string_view>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Value;

// The columns of the client's general record that recalc reads, in the order of GeneralColumn.
constexpr const char* GeneralColumnNames[] = {"KAPITAALVERZ", "VERHUUR", "AANDEELBELPL", "AANDEELPARTNER",
                                              // The borrowing rule's twelve inputs, then its three results.
                                              "OPBRENGST_EW_OUD", "VERKOOPKOSTEN_EW_OUD", "EW_SCHULD_OUD",
                                              "AANDEEL_EW_OUD", "EWR_VERLEDEN", "AANKOOPPRIJS_EW_NIEUW",
                                              "AANKOOPKOSTEN_EW_NIEUW", "EW_SCHULD_NIEUW", "KOSTEN_VERB_EW_NIEUW",
                                              "SCHULD_VERB_EW_NIEUW", "AFLOS_EW_SCHULD_NIEUW", "AANDEEL_EW_NIEUW",
                                              "EW_RESERVE_EINDJAAR", "BOX1_SCHULD", "BOX3_SCHULD"};
// Catches a name added or dropped without its enumerator. Two names that changed places still
// pass, and each amount would then be read under the other's meaning.
static_assert(std::size(GeneralColumnNames) == GeneralColumnCount);

std::string clientText(std::int64_t clientId) { return "klant " + std::to_string(clientId); }

// Names the step in the reason, so that a failure printed among thousands says where it was.
template <class Step>
void inStep(std::int64_t clientId, const char* step, Step&& body) {
    // The order of the handlers matters: ClientFailure is a std::exception too, so it has to be
    // caught first.
    try {
        body();
    } catch (const ClientFailure&) {
        // Already names its client and step; passing it on unchanged keeps an outer step from
        // adding a second prefix.
        throw;
    } catch (const std::exception& error) {
        // A failure of the whole run keeps its own type and text, because failureScope judges by
        // type and would take a ClientFailure for one client's trouble.
        if (failureScope(error) != FailureScope::Client) throw;
        // With client 7 and step "TotWoning" the reason reads "klant 7: TotWoning: " followed by
        // the error's text.
        throw ClientFailure(clientText(clientId) + ": " + step + ": " + error.what());
    }
}

// The categories a mapping's selector picks, as a set of bits: the selector of a dwelling mapping
// is the category itself ("1"), that of a cost mapping a filter naming each category in double
// quotes. Worked out once per run, since every row of every client asks.
std::uint64_t selectedCategories(const calc::TotalsMapping& mapping) {
    // Category n becomes bit n. The selector 1 gives 2 (binary 10), and a filter that names "1"
    // and "3" gives 2 + 8 = 10 (binary 1010).
    const std::string_view selector = mapping.selector;
    std::uint64_t set = 0;
    // Reads decimal digits, so "12" becomes 1 * 10 + 2 = 12. A category has to consist of digits
    // and stay below 64, the width of the set.
    const auto add = [&set](std::string_view category) {
        int number = 0;
        for (char c : category) number = number * 10 + (c - '0');
        set |= std::uint64_t{1} << number;
    };
    // Without a double quote the whole selector is one category number.
    if (selector.find('"') == std::string_view::npos) {
        add(selector);
        return set;
    }
    // Walks from one pair of quotes to the next; the text between the pairs (commas, operators) is
    // skipped without being interpreted.
    for (std::size_t open = selector.find('"'); open != std::string_view::npos;) {
        const std::size_t close = selector.find('"', open + 1);
        // An opening quote without a partner ends the scan; the categories found so far stay in
        // the set.
        if (close == std::string_view::npos) break;
        add(selector.substr(open + 1, close - open - 1));
        // The search resumes after the closing quote. Starting at the closing quote itself would
        // take it for the next opening one and read the separator as a category.
        open = selector.find('"', close + 1);
    }
    return set;
}

// Position i in the result belongs to position i of calc::totalsMappings(run). Both lists are
// built at the first call, whichever run is asked for, and the returned reference stays valid
// because they are static.
const std::vector<std::uint64_t>& categorySets(calc::TotalsRun run) {
    static const auto sets = [](calc::TotalsRun r) {
        std::vector<std::uint64_t> out;
        for (const calc::TotalsMapping& mapping : calc::totalsMappings(r)) out.push_back(selectedCategories(mapping));
        return out;
    };
    // The initialisation of a local static runs once, also when several threads arrive here
    // together.
    static const std::vector<std::uint64_t> dwelling = sets(calc::TotalsRun::Dwelling);
    static const std::vector<std::uint64_t> cost = sets(calc::TotalsRun::Cost);
    return run == calc::TotalsRun::Dwelling ? dwelling : cost;
}

// Here mapping counts within its own run, not among all the fields. With the set 10 (categories 1
// and 3), category 3 gives 10 >> 3 = 1, which is odd and so selected; category 2 gives 10 >> 2 =
// 2, which is even and so not.
bool selects(calc::TotalsRun run, std::size_t mapping, std::int64_t category) {
    // The range test has to come first: shifting a 64-bit value by a negative count or by 64 and
    // more is undefined. A category outside 0 to 63 is simply selected by no mapping.
    return category >= 0 && category < 64 && (categorySets(run)[mapping] >> category & 1) != 0;
}

// Adds a row's amount to a run's sum; a sum beyond the range of an amount is named as such.
void addTo(Currency& sum, Currency amount, calc::TotalsRun run, std::string_view column, std::int64_t clientId) {
    try {
        sum += amount;
    } catch (const engine::ConversionError&) {
        // The conversion error knows nothing of where the sum belongs; its replacement carries the
        // totals table, the column and the client.
        throw engine::sumOutOfRangeError(calc::totalsTable(run), column, clientId);
    }
}

Currency money(const Value& stored, const char* table, std::string_view column, std::int64_t clientId) {
    return engine::storedAmount(stored, table, column, clientId);
}

// Where a run's fields start among totalsRunFields.
std::size_t firstField(calc::TotalsRun run) {
    // Dwelling fields come first, so the cost fields start at the number of dwelling mappings.
    // Were there four of those, cost mapping 0 would add to sums[4].
    return run == calc::TotalsRun::Dwelling ? 0 : calc::totalsMappings(calc::TotalsRun::Dwelling).size();
}

std::size_t fieldIndex(std::string_view field) {
    const std::vector<std::string>& fields = totalsRunFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == field) return i;
    // A logic_error falls under FailureScope::Run, so a field name that no mapping knows stops the
    // run instead of being listed as a client's bad data.
    throw std::logic_error("unknown totals field");
}

// Where the overview's four fields are among the run fields.
struct OverviewFields {
    // Looked up by name, so the mappings can be reordered or extended without touching the
    // overview. Constructing the struct does the four searches.
    std::size_t ffCat1 = fieldIndex("WONINGFF_CAT1");
    std::size_t ffCat2 = fieldIndex("WONINGFF_CAT2");
    std::size_t kostenCat1 = fieldIndex("WONINGKOSTEN_CAT1");
    std::size_t kostenCat2 = fieldIndex("WONINGKOSTEN_CAT2");
};

// Appends exactly one forfait per dwelling, in row order, and adds the row to the sum of each
// mapping that selects its category. The sums must already have their full size.
void dwellingFigures(const ClientRows& rows, int fiscalYear, ClientFigures& out) {
    const std::int64_t id = rows.id;
    const auto mappings = calc::totalsMappings(calc::TotalsRun::Dwelling);
    for (const DwellingRow& row : rows.dwellings) {
        Currency forfait;
        std::optional<std::int64_t> category;
        Currency woz;
        inStep(id, "Woning", [&] {
            const auto [van, tot] = storedPeriod(row, id);
            // A description that is not text counts as empty; it serves the messages and the
            // rule's input and is no reason to refuse the row.
            const auto* name = std::get_if<std::string>(&row.omschrijving);
            const std::string description = name ? *name : "";
            // The period is judged before the forfait rule gets to see it. The ModuleError has
            // client scope, so a refused period costs only this client.
            if (const auto refusal = data::periodRefusal(van, tot, fiscalYear))
                throw engine::ModuleError(data::refusedPeriodText(*refusal, description, van, tot, fiscalYear));
            // Kept outside the lambda, because the summing step below needs the same amount.
            woz = money(row.woz, "Woning", "WOZ", id);
            // The rule the window's close and the report compare a stored FORFAIT with.
            forfait = data::ruleForfait({description, woz, money(row.percGerecht, "Woning", "PERC_GERECHT", id), van, tot},
                                        fiscalYear, id);
            // The FORFAIT as stored must be an amount too, even though the rule replaces it.
            (void)money(row.forfait, "Woning", "FORFAIT", id);
            category = data::storedDwellingCategory(row.cat, row.woz, id);
        });
        // Must come before the category test: writesFor and staleFigures pair forfaits[i] with
        // dwellings[i], and a skipped row would shift every later forfait to the wrong dwelling.
        out.forfaits.push_back(forfait);
        // A dwelling without a category still has its forfait; it only counts in no total.
        if (!category) continue;
        // A step of its own, so that a sum out of range is reported under the totals and not under
        // the dwelling row.
        inStep(id, "totalen woningen", [&] {
            for (std::size_t i = 0; i < mappings.size(); ++i) {
                if (!selects(calc::TotalsRun::Dwelling, i, *category)) continue;
                // A mapping on WOZ adds the stored value, and any other mapping adds the forfait
                // just formed. The stored FORFAIT is never summed, so the totals are right for the
                // rows as they will be after the writes.
                addTo(out.sums[i], mappings[i].column == "WOZ" ? woz : forfait, calc::TotalsRun::Dwelling,
                      mappings[i].column, id);
            }
        });
    }
}

void costFigures(const ClientRows& rows, ClientFigures& out) {
    const std::int64_t id = rows.id;
    const auto mappings = calc::totalsMappings(calc::TotalsRun::Cost);
    // The mappings below count from 0 within the cost run, while sums holds both runs one after
    // the other.
    const std::size_t first = firstField(calc::TotalsRun::Cost);
    inStep(id, "totalen aftrekposten", [&] {
        for (const CostRow& row : rows.costs) {
            // Both amounts are read before the category is looked at, so an unreadable amount
            // fails the client even in a row that counts in no total.
            const Currency saldo = money(row.saldo, "Woningaftr", "SALDO", id);
            const Currency kosten = money(row.kosten, "Woningaftr", "KOSTEN", id);
            const auto category = data::storedCostCategory(row.cat, row.saldo, row.kosten, id);
            if (!category) continue;
            for (std::size_t i = 0; i < mappings.size(); ++i)
                if (selects(calc::TotalsRun::Cost, i, *category))
                    addTo(out.sums[first + i], mappings[i].column == "SALDO" ? saldo : kosten, calc::TotalsRun::Cost,
                          mappings[i].column, id);
        }
    });
}

bool holdsAll(const std::vector<Value>& stored, const std::vector<Currency>& sums) {
    // A different number of stored figures counts as a difference, which also keeps the loop
    // within stored.
    if (stored.size() != sums.size()) return false;
    for (std::size_t i = 0; i < sums.size(); ++i)
        if (!storedHolds(stored[i], sums[i])) return false;
    return true;
}

// A stored amount for a comparison by value; one that breaks the contract never equals a figure.
std::optional<Currency> readable(const Value& stored) {
    // An empty field compares as a zero amount here, whereas storedHolds lets it equal nothing. An
    // empty FORFAIT with a formed figure of 0 is therefore written by writesFor but not reported
    // by staleFigures.
    if (engine::isNull(stored)) return Currency();
    try {
        // The empty names can go no further than the error's text, which the handler below drops.
        return engine::storedAmount(stored, "", "", 0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Only called after formFigures read every compared value by the contract.
std::string shown(const Value& stored) { return formatTotal(readable(stored).value_or(Currency())); }

// A reserve left empty was never formed nor typed, so it gets the rule's figure; one stored is
// kept, whatever the rule says now.
bool reserveToForm(const ClientRows& rows, const ClientFigures& figures) {
    // The row as read is asked whether the reserve is empty, since figures.general holds amounts
    // only. The test for rows precedes front(), which needs at least one. A rule figure of 0 forms
    // nothing, so the field then gives no reason to write.
    return figures.general && !rows.general.empty() &&
           engine::isNull(rows.general.front().values[static_cast<std::size_t>(GeneralColumn::EW_RESERVE_EINDJAAR)]) &&
           figures.borrowing.EW_RESERVE_EINDJAAR != Currency();
}

// One side of the host's totals: where its stored row and row count are in ClientRows, and which
// two overview figures belong in it. The pointers to members let the functions below treat both
// sides in one loop.
struct HostSide {
    const char* table;
    const StoredHostRow ClientRows::*row;
    int ClientRows::*count;
    Currency calc::OverviewFigures::*woning;
    Currency calc::OverviewFigures::*aftrekEwSchuld;
};
// The order is part of the meaning: writesFor, staleFigures and hostTotalsStanding take the first
// entry for the declarant and the second for the partner.
constexpr HostSide HostSides[] = {
    {"B_Totalen", &ClientRows::declarant, &ClientRows::declarantRows, &calc::OverviewFigures::CALC_AANDEELBELPL,
     &calc::OverviewFigures::CALC_AFTREK_EWSCHULD_BPL},
    {"P_Totalen", &ClientRows::partner, &ClientRows::partnerRows, &calc::OverviewFigures::CALC_AANDEELPARTNER,
     &calc::OverviewFigures::CALC_AFTREK_EWSCHULD_PAR},
};

}  // namespace

// The list for a SELECT, in GeneralColumn order. formFigures finds each value by its position, so
// a query has to keep this order.
std::string generalColumns() {
    std::string columns;
    for (const char* column : GeneralColumnNames) columns += (columns.empty() ? "" : ", ") + std::string(column);
    return columns;
}

// The shared order of sums and stored totals: the fields of all dwelling mappings, then those of
// all cost mappings. firstField counts on dwellings coming first.
const std::vector<std::string>& totalsRunFields() {
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> out;
        for (calc::TotalsRun run : {calc::TotalsRun::Dwelling, calc::TotalsRun::Cost})
            for (const calc::TotalsMapping& mapping : calc::totalsMappings(run)) out.emplace_back(mapping.totalsField);
        return out;
    }();
    return fields;
}

std::string totalsRunColumns() {
    std::string columns;
    for (const std::string& field : totalsRunFields()) columns += (columns.empty() ? "" : ", ") + field;
    return columns;
}

// Throws when either date was stored as a blob, and tells that from the row's flags before it
// reads a date. VAN is tested first, so it is the one named when both are blobs.
StoredPeriod storedPeriod(const DwellingRow& row, std::int64_t clientId) {
    for (const auto& [blob, column] : {std::pair{row.vanIsBlob, "VAN"}, std::pair{row.totIsBlob, "TOT"}})
        if (blob) throw engine::blobDateError("Woning", column, clientId);
    return {engine::storedDate(row.van, "Woning", "VAN", clientId), engine::storedDate(row.tot, "Woning", "TOT", clientId)};
}

// A strict test that decides whether a field is rewritten. A real has to equal the amount's double
// exactly, with no tolerance: a stored 1250.5 holds the amount 1250.50. Anything that is neither a
// real nor a Currency, such as an empty field or text, holds no amount, not even 0.
bool storedHolds(const Value& stored, Currency amount) {
    if (const auto* real = std::get_if<double>(&stored)) return *real == amount.toDouble();
    if (const auto* exact = std::get_if<Currency>(&stored)) return *exact == amount;
    return false;
}

// The steps build on each other: the sums need the dwelling and cost rows, and the overview needs
// the sums and the general record. The last two steps form nothing; they only make sure that the
// later comparisons meet readable amounts.
ClientFigures formFigures(const ClientRows& rows, int fiscalYear) {
    const std::int64_t id = rows.id;
    ClientFigures out;
    // One row with a broken ID is enough to fail the client, before anything is calculated; the
    // step is named after the table that holds the row.
    for (const auto& [table, stored] : rows.brokenIds)
        inStep(id, table, [&] {
            throw engine::StoredValueError(std::string(engine::storedValueError(Value(stored), table, "ID", std::to_string(id)).what()) +
                                           ": die rij hoort bij geen klant; herstel haar ID of verwijder haar");
        });
    // dwellingFigures and costFigures add by index, so every field needs its starting 0 first. A
    // client without rows keeps these zeros.
    out.sums.assign(totalsRunFields().size(), Currency());
    dwellingFigures(rows, fiscalYear, out);
    costFigures(rows, out);
    inStep(id, "Woningalg", [&] {
        // Which of two rows counts would depend on the order they are read in; neither does.
        if (rows.general.size() > 1) throw data::duplicateGeneralRecordError(id);
        // Not a failure: out.general stays unset, and with it writesFor and staleFigures leave the
        // borrowing rule's results alone.
        if (rows.general.empty()) return;
        GeneralRecord record;
        record.rowid = rows.general.front().rowid;
        // Reads the three stored results along with the inputs, because writesFor and staleFigures
        // compare them later. An unreadable one is reported with its column name.
        for (std::size_t i = 0; i < GeneralColumnCount; ++i)
            record.values[i] = money(rows.general.front().values[i], "Woningalg", GeneralColumnNames[i], id);
        using C = GeneralColumn;
        // Only the twelve inputs go in. The stored reserve and debts stay out, so the outcome does
        // not depend on what an earlier run wrote.
        out.borrowing = calc::borrowingRule({
            .OPBRENGST_EW_OUD = record.at(C::OPBRENGST_EW_OUD),
            .VERKOOPKOSTEN_EW_OUD = record.at(C::VERKOOPKOSTEN_EW_OUD),
            .EW_SCHULD_OUD = record.at(C::EW_SCHULD_OUD),
            .AANDEEL_EW_OUD = record.at(C::AANDEEL_EW_OUD),
            .EWR_VERLEDEN = record.at(C::EWR_VERLEDEN),
            .AANKOOPPRIJS_EW_NIEUW = record.at(C::AANKOOPPRIJS_EW_NIEUW),
            .AANKOOPKOSTEN_EW_NIEUW = record.at(C::AANKOOPKOSTEN_EW_NIEUW),
            .EW_SCHULD_NIEUW = record.at(C::EW_SCHULD_NIEUW),
            .KOSTEN_VERB_EW_NIEUW = record.at(C::KOSTEN_VERB_EW_NIEUW),
            .SCHULD_VERB_EW_NIEUW = record.at(C::SCHULD_VERB_EW_NIEUW),
            .AFLOS_EW_SCHULD_NIEUW = record.at(C::AFLOS_EW_SCHULD_NIEUW),
            .AANDEEL_EW_NIEUW = record.at(C::AANDEEL_EW_NIEUW),
        });
        // From here on a set general also means that borrowing holds the outcome of the rule.
        out.general = record;
    });
    inStep(id, "overzicht", [&] {
        calc::OverviewInputs in;
        // Looked up for the first client and kept for the rest of the process. Should a lookup
        // throw, nothing is kept and the next call tries again.
        static const OverviewFields at;
        in.WONINGFF_CAT1 = out.sums[at.ffCat1];
        in.WONINGFF_CAT2 = out.sums[at.ffCat2];
        in.WONINGKOSTEN_CAT1 = out.sums[at.kostenCat1];
        in.WONINGKOSTEN_CAT2 = out.sums[at.kostenCat2];
        // Without a general record the shares are empty, and so every figure handed over is 0.
        if (out.general) {
            in.KAPITAALVERZ = out.general->at(GeneralColumn::KAPITAALVERZ);
            in.VERHUUR = out.general->at(GeneralColumn::VERHUUR);
            in.AANDEELBELPL = out.general->at(GeneralColumn::AANDEELBELPL);
            in.AANDEELPARTNER = out.general->at(GeneralColumn::AANDEELPARTNER);
        }
        out.overview = data::clientOverviewFigures(in, id);
    });
    // The host's and the totals record's stored figures are compared with what is formed, so
    // they must be amounts; which table holds the bad one is named.
    inStep(id, "TotWoning", [&] {
        const std::vector<std::string>& fields = totalsRunFields();
        // Only the check counts, so the amount is dropped. The names run parallel to the stored
        // figures, which therefore may not outnumber the fields.
        for (std::size_t i = 0; i < rows.storedTotals.size(); ++i) (void)money(rows.storedTotals[i], "TotWoning", fields[i], id);
    });
    for (const HostSide& side : HostSides)
        inStep(id, side.table, [&] {
            // row is a pointer to a member, so rows.*side.row picks the declarant's or the
            // partner's row.
            const StoredHostRow& row = rows.*side.row;
            (void)money(row.woning, side.table, "WONING", id);
            (void)money(row.aftrekEwSchuld, side.table, "Aftrek_EWschuld", id);
        });
    return out;
}

// Decides what has to be written without writing it. What already holds its figure is left out, so
// for a client whose rows are all up to date the result asks for nothing.
ClientWrites writesFor(const ClientRows& rows, const ClientFigures& figures) {
    ClientWrites out;
    // Each forfait goes with the rowid of its own dwelling; a client with three dwellings of which
    // one is out of date gets one entry.
    for (std::size_t i = 0; i < rows.dwellings.size(); ++i)
        if (!storedHolds(rows.dwellings[i].forfait, figures.forfaits[i]))
            out.forfaits.emplace_back(rows.dwellings[i].rowid, figures.forfaits[i]);
    // A second record (a database without the unique index) is written too: the update is by
    // client, as a close writes it.
    if (rows.totalsRecords == 0)
        out.totals = ClientWrites::Row::Insert;
    else if (rows.totalsRecords > 1 || !holdsAll(rows.storedTotals, figures.sums))
        out.totals = ClientWrites::Row::Update;
    // A client without a general record gets none here: the rule had no inputs to work on.
    if (figures.general) {
        const Currency box1 = figures.general->at(GeneralColumn::BOX1_SCHULD);
        const Currency box3 = figures.general->at(GeneralColumn::BOX3_SCHULD);
        const bool formReserve = reserveToForm(rows, figures);
        // The three results go together as soon as one of them calls for it. If only BOX1_SCHULD
        // differs, the reserve is passed along as it was read and BOX3_SCHULD with the value it
        // already had.
        if (box1 != figures.borrowing.BOX1_SCHULD || box3 != figures.borrowing.BOX3_SCHULD || formReserve)
            out.borrowing = {figures.general->rowid,
                             {formReserve ? figures.borrowing.EW_RESERVE_EINDJAAR
                                          : figures.general->at(GeneralColumn::EW_RESERVE_EINDJAAR),
                              figures.borrowing.BOX1_SCHULD, figures.borrowing.BOX3_SCHULD}};
    }
    for (const HostSide& side : HostSides) {
        const StoredHostRow& row = rows.*side.row;
        // Comparing addresses works because side is a reference into HostSides; a loop over copies
        // would never match the first entry.
        ClientWrites::Row& write = &side == &HostSides[0] ? out.declarant : out.partner;
        // No row means an insert. With more than one, ClientRows holds the figures of a single
        // row, which says nothing about the others, so an update follows without comparing.
        if (rows.*side.count == 0)
            write = ClientWrites::Row::Insert;
        else if (rows.*side.count > 1 || !storedHolds(row.woning, figures.overview.*side.woning) ||
                 !storedHolds(row.aftrekEwSchuld, figures.overview.*side.aftrekEwSchuld))
            write = ClientWrites::Row::Update;
    }
    return out;
}

// Lists for a reader what differs, by value and not by storage form: an empty field equals 0, and
// a missing row is no finding in itself. The list is therefore no substitute for writesFor, which
// can ask for a write where this finds nothing.
std::vector<StaleFigure> staleFigures(const ClientRows& rows, const ClientFigures& figures) {
    std::vector<StaleFigure> stale;
    const auto differs = [](const Value& stored, Currency figure) {
        const auto amount = readable(stored);
        // An unreadable value counts as different; the test on amount must come first, since there
        // is nothing to dereference then.
        return !amount || *amount != figure;
    };
    for (std::size_t i = 0; i < rows.dwellings.size(); ++i) {
        const DwellingRow& row = rows.dwellings[i];
        if (!differs(row.forfait, figures.forfaits[i])) continue;
        const auto* name = std::get_if<std::string>(&row.omschrijving);
        stale.push_back({StaleKind::Forfait, "woning " + (name && !name->empty() ? "'" + *name + "'" : std::string("(zonder omschrijving)")) +
                        ": FORFAIT " + shown(row.forfait) + ", volgens de regel " + formatTotal(figures.forfaits[i])});
    }
    const std::vector<std::string>& fields = totalsRunFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Keeps the loop within storedTotals when fewer figures were read than there are fields.
        const Value stored = i < rows.storedTotals.size() ? rows.storedTotals[i] : Value();
        if (differs(stored, figures.sums[i]))
            stale.push_back({StaleKind::CategoryTotals, "TotWoning." + fields[i] + " " + shown(stored) +
                                                            ", som van de regels " + formatTotal(figures.sums[i])});
    }
    if (figures.general) {
        const Currency box1 = figures.general->at(GeneralColumn::BOX1_SCHULD);
        const Currency box3 = figures.general->at(GeneralColumn::BOX3_SCHULD);
        // The two debts are display-only results of the rule; stored otherwise, an input changed
        // behind the module's back.
        if (box1 != figures.borrowing.BOX1_SCHULD)
            stale.push_back({StaleKind::BorrowingDebts, "Woningalg.BOX1_SCHULD " + formatTotal(box1) +
                                                            ", volgens de bijleenregeling " +
                                                            formatTotal(figures.borrowing.BOX1_SCHULD)});
        if (box3 != figures.borrowing.BOX3_SCHULD)
            stale.push_back({StaleKind::BorrowingDebts, "Woningalg.BOX3_SCHULD " + formatTotal(box3) +
                                                            ", volgens de bijleenregeling " +
                                                            formatTotal(figures.borrowing.BOX3_SCHULD)});
        // Only an empty reserve is listed. A stored one that departs from the rule is kept and
        // comes out of typedReserve instead.
        if (reserveToForm(rows, figures))
            stale.push_back({StaleKind::Reserve, "Woningalg.EW_RESERVE_EINDJAAR leeg, volgens de bijleenregeling " +
                                                     formatTotal(figures.borrowing.EW_RESERVE_EINDJAAR)});
    }
    for (const HostSide& side : HostSides) {
        const StoredHostRow& row = rows.*side.row;
        // Both figures of a side share one kind, so a side can appear twice in the list under the
        // same kind.
        const StaleKind kind = &side == &HostSides[0] ? StaleKind::DeclarantTotals : StaleKind::PartnerTotals;
        if (differs(row.woning, figures.overview.*side.woning))
            stale.push_back({kind, std::string(side.table) + ".WONING " + shown(row.woning) +
                                       ", volgens het overzicht " + formatTotal(figures.overview.*side.woning)});
        if (differs(row.aftrekEwSchuld, figures.overview.*side.aftrekEwSchuld))
            stale.push_back({kind, std::string(side.table) + ".Aftrek_EWschuld " + shown(row.aftrekEwSchuld) +
                                       ", volgens het overzicht " + formatTotal(figures.overview.*side.aftrekEwSchuld)});
    }
    return stale;
}

const char* staleKindText(StaleKind kind) {
    switch (kind) {
        case StaleKind::Forfait: return "eigenwoningforfait";
        case StaleKind::CategoryTotals: return "totalen per categorie";
        case StaleKind::BorrowingDebts: return "box 1- en box 3-schuld van de bijleenregeling";
        case StaleKind::Reserve: return "eigenwoningreserve";
        case StaleKind::DeclarantTotals: return "totalen van de belastingplichtige";
        case StaleKind::PartnerTotals: return "totalen van de partner";
    }
    // Reached only by a value outside the enumeration. Leaving out a default lets a compiler warn
    // when a new kind has no text.
    return "";
}

// Gives one answer per side: out of date when either of its two figures is unreadable or differs.
// The row counts are not consulted, and an empty field counts as 0, as in staleFigures.
HostTotalsStanding hostTotalsStanding(const ClientRows& rows, const ClientFigures& figures) {
    bool stale[std::size(HostSides)] = {};
    for (std::size_t i = 0; i < std::size(HostSides); ++i) {
        const HostSide& side = HostSides[i];
        const StoredHostRow& row = rows.*side.row;
        const auto woning = readable(row.woning);
        const auto aftrek = readable(row.aftrekEwSchuld);
        stale[i] = !woning || !aftrek || *woning != figures.overview.*side.woning ||
                   *aftrek != figures.overview.*side.aftrekEwSchuld;
    }
    // The order of HostSides carries over: the declarant first, then the partner.
    return {stale[0], stale[1]};
}

// The stored reserve when it departs from the rule: with 5000 stored and 4000 by the rule the
// answer is 5000. There is no answer when the two agree or when the client has no general record.
std::optional<Currency> typedReserve(const ClientFigures& figures) {
    if (!figures.general) return std::nullopt;
    const Currency stored = figures.general->at(GeneralColumn::EW_RESERVE_EINDJAAR);
    if (stored == figures.borrowing.EW_RESERVE_EINDJAAR) return std::nullopt;
    return stored;
}

}  // namespace woning::host
