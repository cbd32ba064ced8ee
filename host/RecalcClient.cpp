#include "host/RecalcClient.h"

#include "host/RecalcFailure.h"

#include "calc/BorrowingRule.h"
#include "calc/NotionalRentalValue.h"
#include "data/Constants.h"
#include "data/RecordRules.h"
#include "data/engine/Errors.h"
#include "data/engine/LocalSql.h"
#include "data/engine/StoredValueCheck.h"

#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Statement;
using engine::Value;

// A stored value of one client's row, read by the storage contract (engine::storedAmount): an
// amount as text such as '200.000,00', an empty text, a date such as '1-7-13' or a non-finite
// number is the client's data error, and no figure is formed from it.
struct Stored {
    const char* table;
    std::int64_t clientId;

    Currency money(const Value& stored, const char* column) const {
        return engine::storedAmount(stored, table, column, clientId);
    }
    std::optional<engine::Date> date(const Value& stored, const char* column) const {
        return engine::storedDate(stored, table, column, clientId);
    }
};

std::string clientText(std::int64_t clientId) { return "klant " + std::to_string(clientId); }

// Names the step in the reason, so that a failure printed among thousands says where it was.
// A failure of the database itself passes unchanged: it is not this client's (RecalcFailure.h).
template <class Step>
void inStep(std::int64_t clientId, const char* step, Step&& body) {
    try {
        body();
    } catch (const ClientFailure&) {
        throw;
    } catch (const std::exception& error) {
        if (failureScope(error) != FailureScope::Client) throw;
        throw ClientFailure(clientText(clientId) + ": " + step + ": " + error.what());
    }
}

struct DwellingRow {
    std::int64_t rowid;
    Value omschrijving;
    Value woz;
    Value percGerecht;
    Value van;
    Value tot;
    Value forfait;
};

// The columns of the client's general record that recalc reads, in the order of GeneralColumn.
constexpr const char* GeneralColumns[] = {
    "KAPITAALVERZ", "VERHUUR", "AANDEELBELPL", "AANDEELPARTNER",
    // The borrowing rule's twelve inputs, then its three results.
    "OPBRENGST_EW_OUD", "VERKOOPKOSTEN_EW_OUD", "EW_SCHULD_OUD", "AANDEEL_EW_OUD", "EWR_VERLEDEN",
    "AANKOOPPRIJS_EW_NIEUW", "AANKOOPKOSTEN_EW_NIEUW", "EW_SCHULD_NIEUW", "KOSTEN_VERB_EW_NIEUW",
    "SCHULD_VERB_EW_NIEUW", "AFLOS_EW_SCHULD_NIEUW", "AANDEEL_EW_NIEUW",
    "EW_RESERVE_EINDJAAR", "BOX1_SCHULD", "BOX3_SCHULD"};
constexpr std::size_t GeneralColumnCount = std::size(GeneralColumns);

// The first row by rowid, as the window's link shows one row per client.
std::string generalSelect() {
    std::string sql = "SELECT rowid";
    for (const char* column : GeneralColumns) sql += std::string(", ") + column;
    return sql + " FROM Woningalg WHERE ID = ?1 ORDER BY rowid LIMIT 1";
}

}  // namespace

ClientRecalc::ClientRecalc(engine::Database& db)
    : db_(db),
      fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      client_(db.prepare("SELECT 1 FROM Belplichtige WHERE ID = ?1")),
      hasTotals_(db.prepare("SELECT 1 FROM TotWoning WHERE ID = ?1")),
      insertTotals_(db.prepare("INSERT INTO TotWoning (ID) VALUES (?1)")),
      dwellings_(db.prepare("SELECT rowid, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT FROM Woning "
                             "WHERE ID = ?1 ORDER BY rowid")),
      setForfait_(db.prepare("UPDATE Woning SET FORFAIT = ?1 WHERE rowid = ?2")),
      dwellingRun_(prepareRun(db, calc::TotalsRun::Dwelling)),
      costRun_(prepareRun(db, calc::TotalsRun::Cost)),
      totalsRecord_(db.prepare("SELECT WONINGFF_CAT1, WONINGFF_CAT2, WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2 "
                               "FROM TotWoning WHERE ID = ?1")),
      general_(db.prepare(generalSelect())),
      setBorrowing_(db.prepare("UPDATE Woningalg SET EW_RESERVE_EINDJAAR = ?1, BOX1_SCHULD = ?2, BOX3_SCHULD = ?3 "
                               "WHERE rowid = ?4")),
      updateDeclarant_(db.prepare("UPDATE B_Totalen SET WONING = ?1, Aftrek_EWschuld = ?2 WHERE ID = ?3")),
      insertDeclarant_(db.prepare("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?3, ?1, ?2)")),
      updatePartner_(db.prepare("UPDATE P_Totalen SET WONING = ?1, Aftrek_EWschuld = ?2 WHERE ID = ?3")),
      insertPartner_(db.prepare("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?3, ?1, ?2)")) {}

// A run reads the client's rows of its table once and forms every mapping's sum at the same
// time: SUM(CASE WHEN filter THEN column END) over the client's rows is the module's
// SUM(column) ... WHERE filter AND ID = :IDD (SUM skips the NULLs of the rows the filter leaves
// out, and is NULL over no rows). One update then writes the run's totals. Columns, filters and
// totals fields are calc's mappings; the texts go through the module's translation.
ClientRecalc::TotalsRunStatements ClientRecalc::prepareRun(engine::Database& db, calc::TotalsRun run) {
    const bool dwelling = run == calc::TotalsRun::Dwelling;
    std::string sums = "SELECT ";
    std::string update = "UPDATE \"TOTWONING.DB\" SET ";
    int parameter = 0;
    for (const calc::TotalsMapping& mapping : calc::totalsMappings(run)) {
        const std::string filter =
            dwelling ? "CAT = \"" + std::string(mapping.selector) + "\"" : std::string(mapping.selector);
        if (parameter > 0) {
            sums += ", ";
            update += ", ";
        }
        sums += "SUM (CASE WHEN " + filter + " THEN " + std::string(mapping.column) + " END)";
        update += std::string(mapping.totalsField) + " = :T" + std::to_string(++parameter);
    }
    sums += dwelling ? " FROM \"Woning.db\" WHERE ID = :IDD" : " FROM \"WoningAftr.db\" WHERE ID = :IDD";
    update += " WHERE ID = :IDD";
    return TotalsRunStatements{run, db.prepare(engine::translateLocalSql(sums, db.dialect()).text),
                               db.prepare(engine::translateLocalSql(update, db.dialect()).text),
                               static_cast<int>(calc::totalsMappings(run).size())};
}

void ClientRecalc::recalc(std::int64_t clientId) {
    bool exists = false;
    inStep(clientId, "Belplichtige", [&] { exists = clientExists(clientId); });
    if (!exists) throw ClientFailure(clientText(clientId) + " bestaat niet");

    inStep(clientId, "TotWoning", [&] { ensureTotalsRow(clientId); });
    inStep(clientId, "Woning", [&] { postDwellings(clientId); });
    inStep(clientId, "totalen woningen", [&] { runTotals(dwellingRun_, clientId); });
    inStep(clientId, "totalen aftrekposten", [&] { runTotals(costRun_, clientId); });
    std::optional<GeneralRecord> general;
    inStep(clientId, "Woningalg", [&] {
        general = readGeneral(clientId);
        if (general) applyBorrowingRule(*general);
    });
    calc::OverviewFigures figures;
    inStep(clientId, "overzicht", [&] { figures = overview(clientId, general); });
    inStep(clientId, "B_Totalen", [&] {
        writeHostTotals(updateDeclarant_, insertDeclarant_, clientId, figures.CALC_AANDEELBELPL,
                        figures.CALC_AFTREK_EWSCHULD_BPL);
    });
    inStep(clientId, "P_Totalen", [&] {
        writeHostTotals(updatePartner_, insertPartner_, clientId, figures.CALC_AANDEELPARTNER,
                        figures.CALC_AFTREK_EWSCHULD_PAR);
    });
}

bool ClientRecalc::clientExists(std::int64_t clientId) {
    Statement::ResetGuard use(client_);
    client_.bind(1, Value(clientId));
    return client_.step();
}

// Looked up first: almost every client has the row, and a read costs a fraction of an INSERT
// that turns out to have nothing to insert.
void ClientRecalc::ensureTotalsRow(std::int64_t clientId) {
    {
        Statement::ResetGuard use(hasTotals_);
        hasTotals_.bind(1, Value(clientId));
        if (hasTotals_.step()) return;
    }
    Statement::ResetGuard use(insertTotals_);
    insertTotals_.bind(1, Value(clientId));
    insertTotals_.exec();
}

void ClientRecalc::postDwellings(std::int64_t clientId) {
    // Read first, write after: the rows are never updated under an open cursor over them.
    std::vector<DwellingRow> rows;
    {
        Statement::ResetGuard use(dwellings_);
        dwellings_.bind(1, Value(clientId));
        while (dwellings_.step())
            rows.push_back({std::get<std::int64_t>(dwellings_.column(0)), dwellings_.column(1), dwellings_.column(2),
                            dwellings_.column(3), dwellings_.column(4), dwellings_.column(5), dwellings_.column(6)});
    }
    for (const DwellingRow& row : rows) {
        const Stored stored{"Woning", clientId};
        const auto van = stored.date(row.van, "VAN");
        const auto tot = stored.date(row.tot, "TOT");
        // The record rule refuses such a row at post; one stored by another program would give a
        // negative notional rental value, so the client is left as it is.
        if (calc::isReversedPeriod(van, tot, fiscalYear_)) {
            const calc::DwellingPeriod period = calc::dwellingPeriod(van, tot, fiscalYear_);
            const auto* name = std::get_if<std::string>(&row.omschrijving);
            throw engine::ModuleError(std::string(data::rules::PeriodReversed) + " (woning '" + (name ? *name : "") +
                                      "': VAN " + period.first.toLongText() + ", TOT " + period.last.toLongText() +
                                      ")");
        }
        const Currency forfait = calc::notionalRentalValue(stored.money(row.woz, "WOZ"),
                                                           stored.money(row.percGerecht, "PERC_GERECHT"), van, tot,
                                                           fiscalYear_);
        // The post would store the same REAL again; skipping it changes nothing in the file.
        const auto* held = std::get_if<double>(&row.forfait);
        if (held && *held == forfait.toDouble()) continue;
        Statement::ResetGuard use(setForfait_);
        setForfait_.bind(1, Value(forfait));
        setForfait_.bind(2, Value(row.rowid));
        setForfait_.exec();
    }
}

void ClientRecalc::runTotals(TotalsRunStatements& statements, std::int64_t clientId) {
    // SQL sums a text among the rows by its leading digits ('8000 euro' as 8000) without a word, so
    // the rows are checked first, as the module's own totals runs check them.
    engine::requireStoredNumbers(db_, calc::totalsTable(statements.run), clientId, calc::summedColumns(statements.run));
    Statement::ResetGuard useSums(statements.sums);
    Statement::ResetGuard useUpdate(statements.update);
    statements.sums.bind(":IDD", Value(clientId));
    statements.sums.step();  // an aggregate without GROUP BY always yields its one row
    // A sum over no rows is NULL and is written as 0. :T1 ... :Tn come first in the update's
    // text, so SQLite numbers them 1 ... n.
    const Stored sums{"TotWoning", clientId};
    for (int i = 0; i < statements.mappings; ++i) {
        const char* field = calc::totalsMappings(statements.run)[static_cast<std::size_t>(i)].totalsField.data();
        statements.update.bind(i + 1, Value(sums.money(statements.sums.column(i), field)));
    }
    statements.update.bind(":IDD", Value(clientId));
    statements.update.exec();
}

std::optional<ClientRecalc::GeneralRecord> ClientRecalc::readGeneral(std::int64_t clientId) {
    Statement::ResetGuard use(general_);
    general_.bind(1, Value(clientId));
    if (!general_.step()) return std::nullopt;
    static_assert(GeneralColumnCount == static_cast<std::size_t>(GeneralColumn::Count));
    GeneralRecord record;
    record.rowid = std::get<std::int64_t>(general_.column(0));
    const Stored stored{"Woningalg", clientId};
    for (std::size_t i = 0; i < GeneralColumnCount; ++i)
        record.values[i] = stored.money(general_.column(static_cast<int>(i) + 1), GeneralColumns[i]);
    return record;
}

// What the rule's change handler writes after any input changed, formed from the inputs as
// stored. Nothing is written when the stored results already read as those figures (an empty
// result reads as 0), so a client whose borrowing-rule page was never filled keeps it empty.
void ClientRecalc::applyBorrowingRule(const GeneralRecord& record) {
    using C = GeneralColumn;
    const calc::BorrowingInputs in{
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
    };
    const calc::BorrowingFigures out = calc::borrowingRule(in);
    if (out.EW_RESERVE_EINDJAAR == record.at(C::EW_RESERVE_EINDJAAR) && out.BOX1_SCHULD == record.at(C::BOX1_SCHULD) &&
        out.BOX3_SCHULD == record.at(C::BOX3_SCHULD))
        return;
    Statement::ResetGuard use(setBorrowing_);
    setBorrowing_.bind(1, Value(out.EW_RESERVE_EINDJAAR));
    setBorrowing_.bind(2, Value(out.BOX1_SCHULD));
    setBorrowing_.bind(3, Value(out.BOX3_SCHULD));
    setBorrowing_.bind(4, Value(record.rowid));
    setBorrowing_.exec();
}

calc::OverviewFigures ClientRecalc::overview(std::int64_t clientId, const std::optional<GeneralRecord>& general) {
    calc::OverviewInputs in;
    {
        Statement::ResetGuard use(totalsRecord_);
        totalsRecord_.bind(1, Value(clientId));
        if (!totalsRecord_.step()) throw engine::EngineError("de TotWoning-rij van de klant ontbreekt");
        const Stored stored{"TotWoning", clientId};
        in.WONINGFF_CAT1 = stored.money(totalsRecord_.column(0), "WONINGFF_CAT1");
        in.WONINGFF_CAT2 = stored.money(totalsRecord_.column(1), "WONINGFF_CAT2");
        in.WONINGKOSTEN_CAT1 = stored.money(totalsRecord_.column(2), "WONINGKOSTEN_CAT1");
        in.WONINGKOSTEN_CAT2 = stored.money(totalsRecord_.column(3), "WONINGKOSTEN_CAT2");
    }
    // Without a general record the shares are empty, and so every figure handed over is 0.
    if (general) {
        in.KAPITAALVERZ = general->at(GeneralColumn::KAPITAALVERZ);
        in.VERHUUR = general->at(GeneralColumn::VERHUUR);
        in.AANDEELBELPL = general->at(GeneralColumn::AANDEELBELPL);
        in.AANDEELPARTNER = general->at(GeneralColumn::AANDEELPARTNER);
    }
    return calc::overviewFigures(in);
}

void ClientRecalc::writeHostTotals(Statement& update, Statement& insert, std::int64_t clientId, Currency woning,
                                   Currency aftrekEwSchuld) {
    {
        Statement::ResetGuard use(update);
        update.bind(1, Value(woning));
        update.bind(2, Value(aftrekEwSchuld));
        update.bind(3, Value(clientId));
        update.exec();
        if (db_.changes() > 0) return;
    }
    Statement::ResetGuard use(insert);
    insert.bind(1, Value(woning));
    insert.bind(2, Value(aftrekEwSchuld));
    insert.bind(3, Value(clientId));
    insert.exec();
}

}  // namespace woning::host
