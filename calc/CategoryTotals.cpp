#include "calc/CategoryTotals.h"

#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/StoredValueCheck.h"
#include "engine/Transaction.h"

#include <optional>

namespace woning::calc {

namespace {

void setStatement(engine::Query& query, const std::array<std::string, 2>& lines) {
    query.clearSql();
    for (const std::string& line : lines) query.addSql(line);
}

engine::Currency readSum(engine::Query& query, TotalsRun run, const TotalsMapping& mapping, std::int32_t clientId) {
    setStatement(query, sumStatement(run, mapping));
    query.setParamInteger("IDD", clientId);
    engine::Query::ScopedOpen open(query);
    try {
        // SUM over no rows is NULL, which reads as 0.
        return engine::summedAmount(query.value("WAARDE"), totalsTable(run), mapping.column, clientId);
    } catch (const engine::StoredValueError&) {
        // One value beyond the range is named for itself, not as the sum's.
        engine::requireStoredNumbers(query.database(), totalsTable(run), clientId, summedColumns(run));
        throw;
    }
}

void writeTotal(engine::Query& query, const TotalsMapping& mapping, std::int32_t clientId, engine::Currency sum) {
    setStatement(query, updateStatement(mapping));
    query.setParamInteger("IDD", clientId);
    query.setParamCurrency("TEMP", sum);
    query.execSql();
}

void runMappings(TotalsRun run, engine::Query& query, std::int32_t clientId, TotalsProgress& progress) {
    for (const TotalsMapping& mapping : totalsMappings(run)) {
        // The dwelling bar moves before each sum, the cost bar after it.
        if (run == TotalsRun::Dwelling) progress.step();
        engine::Currency sum = readSum(query, run, mapping, clientId);
        if (run == TotalsRun::Cost) progress.step();
        writeTotal(query, mapping, clientId, sum);
    }
}

}  // namespace

void runTotals(TotalsRun run, engine::Query& query, std::int32_t clientId, bool& current, TotalsProgress& progress,
               const std::function<void()>& rowsCheck) {
    if (current) return;
    progress.started(static_cast<int>(totalsMappings(run).size()));
    try {
        if (rowsCheck) rowsCheck();
        // Half a set of totals would pass for current ones in the overview and at close, so
        // either every total of the run is written or none. Inside the caller's transaction (the
        // close writes its runs and the host totals as one) that transaction holds them.
        std::optional<engine::Transaction> transaction;
        if (!query.database().inTransaction()) transaction.emplace(query.database());
        runMappings(run, query, clientId, progress);
        // SQL sums a text among the rows by its leading digits without a word; such sums are
        // rolled back with the rest of the run.
        engine::requireStoredNumbers(query.database(), totalsTable(run), clientId, summedColumns(run));
        if (transaction) transaction->commit();
    } catch (...) {
        progress.finished();
        throw;
    }
    current = true;
    progress.finished();
}

bool totalsWouldChange(TotalsRun run, engine::Query& query, std::int32_t clientId) {
    for (const TotalsMapping& mapping : totalsMappings(run)) {
        const engine::Currency sum = readSum(query, run, mapping, clientId);
        query.clearSql();
        query.addSql("SELECT " + std::string(mapping.totalsField) + " AS WAARDE FROM \"TotWoning.db\"");
        query.addSql("WHERE ID = :IDD");
        query.setParamInteger("IDD", clientId);
        engine::Query::ScopedOpen open(query);
        if (query.eof()) return true;
        // An empty total reads as 0 wherever a figure is formed from it, as the run's 0 would.
        if (engine::storedAmount(query.value("WAARDE"), "TotWoning", mapping.totalsField, clientId) != sum)
            return true;
    }
    return false;
}

void runDwellingTotals(engine::Query& query, std::int32_t clientId, bool& current, TotalsProgress& progress) {
    runTotals(TotalsRun::Dwelling, query, clientId, current, progress);
}

void runCostTotals(engine::Query& query, std::int32_t clientId, bool& current, TotalsProgress& progress) {
    runTotals(TotalsRun::Cost, query, clientId, current, progress);
}

std::string totalsFailureMessage(TotalsRun run, const std::exception& error) {
    std::string message(run == TotalsRun::Dwelling ? dwellingTotalsFailureText : costTotalsFailureText);
    return message + "\n" + error.what();
}

}  // namespace woning::calc
