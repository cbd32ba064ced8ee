#include "host/recalc/ClientRecalc.h"

#include "data/Constants.h"
#include "data/RecordRules.h"
#include "data/StoredRows.h"
#include "engine/Errors.h"
#include "engine/LocalSql.h"
#include "engine/StoredValueCheck.h"
#include "host/recalc/RecalcFailure.h"

#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Statement;
using engine::Value;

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

}  // namespace

ClientRecalc::ClientRecalc(engine::Database& db)
    : db_(db),
      fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      client_(db.prepare("SELECT 1 FROM Belplichtige WHERE ID = ?1")),
      storedTotalsRow_(db.prepare("SELECT " + totalsRunColumns() + " FROM TotWoning WHERE ID = ?1")),
      insertTotals_(db.prepare("INSERT INTO TotWoning (ID) VALUES (?1)")),
      dwellings_(
          db.prepare(std::string("SELECT rowid, ") + DwellingColumns + " FROM Woning WHERE ID = ?1 ORDER BY rowid")),
      setForfait_(db.prepare("UPDATE Woning SET FORFAIT = ?1 WHERE rowid = ?2")),
      dwellingRun_(prepareRun(db, calc::TotalsRun::Dwelling)),
      costRun_(prepareRun(db, calc::TotalsRun::Cost)),
      totalsRecord_(db.prepare(std::string("SELECT ") + TotalsRecordColumns + " FROM TotWoning WHERE ID = ?1")),
      general_(db.prepare("SELECT " + generalColumns() + " FROM Woningalg WHERE ID = ?1 ORDER BY rowid LIMIT 2")),
      setBorrowing_(db.prepare("UPDATE Woningalg SET EW_RESERVE_EINDJAAR = ?1, BOX1_SCHULD = ?2, BOX3_SCHULD = ?3 "
                               "WHERE rowid = ?4")),
      declarantStored_(db.prepare("SELECT WONING, Aftrek_EWschuld FROM B_Totalen WHERE ID = ?1")),
      updateDeclarant_(db.prepare("UPDATE B_Totalen SET WONING = ?1, Aftrek_EWschuld = ?2 WHERE ID = ?3")),
      insertDeclarant_(db.prepare("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?3, ?1, ?2)")),
      partnerStored_(db.prepare("SELECT WONING, Aftrek_EWschuld FROM P_Totalen WHERE ID = ?1")),
      updatePartner_(db.prepare("UPDATE P_Totalen SET WONING = ?1, Aftrek_EWschuld = ?2 WHERE ID = ?3")),
      insertPartner_(db.prepare("INSERT INTO P_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?3, ?1, ?2)")) {}

// One statement forms every sum of the run over the client's rows, one update writes the run's
// totals fields; the texts go through the module's translation for the connection's dialect.
ClientRecalc::TotalsRunStatements ClientRecalc::prepareRun(engine::Database& db, calc::TotalsRun run) {
    auto translated = [&db](const std::string& text) { return engine::translateLocalSql(text, db.dialect()).text; };
    // The sums' statement reads every row of the client's anyway, so it also says whether one of
    // them breaks the storage contract (its first column), instead of a second statement per
    // client that reads them again. Added after the translation, which would take the quoted
    // column names for texts.
    const std::string sums = translated("SELECT " + calc::combinedSums(run) + " WHERE ID = :IDD");
    const std::string select = "SELECT ";
    const std::string withBreach = select + "max(CASE WHEN " +
                                   engine::storedNumbersBreach(calc::summedColumns(run), db.dialect()) +
                                   " THEN 1 ELSE 0 END), " + sums.substr(select.size());
    return TotalsRunStatements{run, db.prepare(withBreach), db.prepare(translated(calc::combinedUpdateStatement(run))),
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
        writeHostTotals(declarantStored_, updateDeclarant_, insertDeclarant_, clientId, figures.CALC_AANDEELBELPL,
                        figures.CALC_AFTREK_EWSCHULD_BPL);
    });
    inStep(clientId, "P_Totalen", [&] {
        writeHostTotals(partnerStored_, updatePartner_, insertPartner_, clientId, figures.CALC_AANDEELPARTNER,
                        figures.CALC_AFTREK_EWSCHULD_PAR);
    });
}

bool ClientRecalc::clientExists(std::int64_t clientId) {
    Statement::ResetGuard use(client_);
    client_.bind(1, Value(clientId));
    return client_.step();
}

// Looked up first: almost every client has the row, and a read costs a fraction of an INSERT
// that turns out to have nothing to insert. What it holds tells the totals runs which writes they
// can leave out.
void ClientRecalc::ensureTotalsRow(std::int64_t clientId) {
    storedTotals_.clear();
    {
        Statement::ResetGuard use(storedTotalsRow_);
        storedTotalsRow_.bind(1, Value(clientId));
        if (storedTotalsRow_.step()) {
            for (int i = 0; i < storedTotalsRow_.columnCount(); ++i) storedTotals_.push_back(storedTotalsRow_.column(i));
            return;
        }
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
        while (dwellings_.step()) rows.push_back(dwellingRow(dwellings_, 0));
    }
    for (const DwellingRow& row : rows) {
        const std::optional<Currency> forfait = forfaitToWrite(row, clientId, fiscalYear_);
        if (!forfait) continue;
        Statement::ResetGuard use(setForfait_);
        setForfait_.bind(1, Value(*forfait));
        setForfait_.bind(2, Value(row.rowid));
        setForfait_.exec();
    }
}

void ClientRecalc::runTotals(TotalsRunStatements& statements, std::int64_t clientId) {
    Statement::ResetGuard useSums(statements.sums);
    Statement::ResetGuard useUpdate(statements.update);
    statements.sums.bind(":IDD", Value(clientId));
    statements.sums.step();  // an aggregate without GROUP BY always yields its one row
    // SQL sums a text among the rows by its leading digits ('8000 euro' as 8000) without a word, so
    // no sum is used when a row breaks the storage contract; the check then names the value, as
    // the module's own totals runs do.
    const Value breach = statements.sums.column(0);  // NULL without rows
    if (const auto* flag = std::get_if<std::int64_t>(&breach); flag && *flag != 0)
        engine::requireStoredNumbers(db_, calc::totalsTable(statements.run), clientId,
                                     calc::summedColumns(statements.run));
    // A sum over no rows is NULL and is written as 0. :T1 ... :Tn come first in the update's
    // text, so SQLite numbers them 1 ... n. When the record already holds every sum (the figures
    // of a recalc or a close before), the write of the same values is left out.
    const std::size_t firstStored =
        statements.run == calc::TotalsRun::Dwelling ? 0 : static_cast<std::size_t>(dwellingRun_.mappings);
    bool allHeld = storedTotals_.size() >= firstStored + static_cast<std::size_t>(statements.mappings);
    for (int i = 0; i < statements.mappings; ++i) {
        const std::string_view column = calc::totalsMappings(statements.run)[static_cast<std::size_t>(i)].column;
        const Currency sum =
            engine::summedAmount(statements.sums.column(i + 1), calc::totalsTable(statements.run), column, clientId);
        allHeld = allHeld && storedHolds(storedTotals_[firstStored + static_cast<std::size_t>(i)], sum);
        statements.update.bind(i + 1, Value(sum));
    }
    if (allHeld) return;
    statements.update.bind(":IDD", Value(clientId));
    statements.update.exec();
}

std::optional<GeneralRecord> ClientRecalc::readGeneral(std::int64_t clientId) {
    Statement::ResetGuard use(general_);
    general_.bind(1, Value(clientId));
    if (!general_.step()) return std::nullopt;
    GeneralRecord record = generalRecord(general_, 0, clientId);
    // Which of two rows counts would depend on the order they are read in; neither does.
    if (general_.step()) throw data::duplicateGeneralRecordError(clientId);
    return record;
}

// Nothing is written when the stored results already read as the rule's figures, so a client
// whose borrowing-rule page was never filled keeps it empty.
void ClientRecalc::applyBorrowingRule(const GeneralRecord& record) {
    const std::optional<calc::BorrowingFigures> out = borrowingToWrite(record);
    if (!out) return;
    Statement::ResetGuard use(setBorrowing_);
    setBorrowing_.bind(1, Value(out->EW_RESERVE_EINDJAAR));
    setBorrowing_.bind(2, Value(out->BOX1_SCHULD));
    setBorrowing_.bind(3, Value(out->BOX3_SCHULD));
    setBorrowing_.bind(4, Value(record.rowid));
    setBorrowing_.exec();
}

calc::OverviewFigures ClientRecalc::overview(std::int64_t clientId, const std::optional<GeneralRecord>& general) {
    Statement::ResetGuard use(totalsRecord_);
    totalsRecord_.bind(1, Value(clientId));
    if (!totalsRecord_.step()) throw engine::EngineError("de TotWoning-rij van de klant ontbreekt");
    return data::clientOverviewFigures(overviewInputs(totalsRecord_, 0, clientId, general), clientId);
}

void ClientRecalc::writeHostTotals(Statement& stored, Statement& update, Statement& insert, std::int64_t clientId,
                                   Currency woning, Currency aftrekEwSchuld) {
    bool exists = false;
    {
        Statement::ResetGuard use(stored);
        stored.bind(1, Value(clientId));
        if (stored.step()) {
            exists = true;
            // The figures a close or a recalc before wrote: nothing to write.
            if (storedHolds(stored.column(0), woning) && storedHolds(stored.column(1), aftrekEwSchuld)) return;
        }
    }
    Statement& write = exists ? update : insert;
    Statement::ResetGuard use(write);
    write.bind(1, Value(woning));
    write.bind(2, Value(aftrekEwSchuld));
    write.bind(3, Value(clientId));
    write.exec();
}

}  // namespace woning::host
