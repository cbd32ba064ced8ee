#include "host/RecalcClient.h"

#include "calc/NotionalRentalValue.h"
#include "data/Constants.h"
#include "data/RecordRules.h"
#include "data/engine/Errors.h"
#include "data/engine/Field.h"
#include "data/engine/LocalSql.h"

#include <exception>
#include <optional>
#include <utility>
#include <variant>

namespace woning::host {

namespace {

using engine::Currency;
using engine::Statement;
using engine::Value;

// Resets a statement however its use ends: no statement may stay active on the connection while
// the caller rolls a client back or commits its group.
class InUse {
public:
    explicit InUse(Statement& statement) : statement_(statement) {}
    ~InUse() { statement_.reset(); }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

private:
    Statement& statement_;
};

void run(Statement& statement) {
    while (statement.step()) {
    }
}

// Stored values read as the module's money and date fields read them.
Currency money(const Value& stored) {
    const Value value = engine::coerceToKind(stored, engine::FieldKind::Money);
    return engine::isNull(value) ? Currency() : std::get<Currency>(value);
}

std::optional<engine::Date> dateOrEmpty(const Value& stored) {
    const Value value = engine::coerceToKind(stored, engine::FieldKind::Date);
    if (engine::isNull(value)) return std::nullopt;
    return std::get<engine::Date>(value);
}

std::string clientText(std::int64_t clientId) { return "klant " + std::to_string(clientId); }

// Names the step in the reason, so that a failure printed among thousands says where it was.
template <class Step>
void inStep(std::int64_t clientId, const char* step, Step&& body) {
    try {
        body();
    } catch (const ClientFailure&) {
        throw;
    } catch (const std::exception& error) {
        throw ClientFailure(clientText(clientId) + ": " + step + ": " + error.what());
    }
}

struct DwellingRow {
    std::int64_t rowid;
    Value woz;
    Value percGerecht;
    Value van;
    Value tot;
    Value forfait;
};

}  // namespace

ClientRecalc::ClientRecalc(engine::Database& db)
    : db_(db),
      fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      client_(db.prepare("SELECT 1 FROM Belplichtige WHERE ID = ?1")),
      hasTotals_(db.prepare("SELECT 1 FROM TotWoning WHERE ID = ?1")),
      insertTotals_(db.prepare("INSERT INTO TotWoning (ID) VALUES (?1)")),
      dwellings_(db.prepare("SELECT rowid, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT FROM Woning WHERE ID = ?1")),
      setForfait_(db.prepare("UPDATE Woning SET FORFAIT = ?1 WHERE rowid = ?2")),
      dwellingRun_(prepareRun(db, calc::TotalsRun::Dwelling)),
      costRun_(prepareRun(db, calc::TotalsRun::Cost)),
      totalsRecord_(db.prepare("SELECT WONINGFF_CAT1, WONINGFF_CAT2, WONINGKOSTEN_CAT1, WONINGKOSTEN_CAT2 "
                               "FROM TotWoning WHERE ID = ?1")),
      general_(db.prepare("SELECT KAPITAALVERZ, VERHUUR, AANDEELBELPL, AANDEELPARTNER FROM Woningalg "
                          "WHERE ID = ?1 ORDER BY rowid LIMIT 1")),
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
    return TotalsRunStatements{run, db.prepare(engine::translateLocalSql(sums).text),
                               db.prepare(engine::translateLocalSql(update).text),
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
    calc::OverviewFigures figures;
    inStep(clientId, "overzicht", [&] { figures = overview(clientId); });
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
    InUse use(client_);
    client_.bind(1, Value(clientId));
    return client_.step();
}

// Looked up first: almost every client has the row, and a read costs a fraction of an INSERT
// that turns out to have nothing to insert.
void ClientRecalc::ensureTotalsRow(std::int64_t clientId) {
    {
        InUse use(hasTotals_);
        hasTotals_.bind(1, Value(clientId));
        if (hasTotals_.step()) return;
    }
    InUse use(insertTotals_);
    insertTotals_.bind(1, Value(clientId));
    run(insertTotals_);
}

void ClientRecalc::postDwellings(std::int64_t clientId) {
    // Read first, write after: the rows are never updated under an open cursor over them.
    std::vector<DwellingRow> rows;
    {
        InUse use(dwellings_);
        dwellings_.bind(1, Value(clientId));
        while (dwellings_.step())
            rows.push_back({std::get<std::int64_t>(dwellings_.column(0)), dwellings_.column(1), dwellings_.column(2),
                            dwellings_.column(3), dwellings_.column(4), dwellings_.column(5)});
    }
    for (const DwellingRow& row : rows) {
        const Currency forfait = calc::notionalRentalValue(money(row.woz), money(row.percGerecht), dateOrEmpty(row.van),
                                                           dateOrEmpty(row.tot), fiscalYear_);
        // The post would store the same REAL again; skipping it changes nothing in the file.
        const auto* stored = std::get_if<double>(&row.forfait);
        if (stored && *stored == forfait.toDouble()) continue;
        InUse use(setForfait_);
        setForfait_.bind(1, Value(forfait));
        setForfait_.bind(2, Value(row.rowid));
        run(setForfait_);
    }
}

void ClientRecalc::runTotals(TotalsRunStatements& statements, std::int64_t clientId) {
    InUse useSums(statements.sums);
    InUse useUpdate(statements.update);
    statements.sums.bind(":IDD", Value(clientId));
    statements.sums.step();  // an aggregate without GROUP BY always yields its one row
    // A sum over no rows is NULL and is written as 0. :T1 ... :Tn come first in the update's
    // text, so SQLite numbers them 1 ... n.
    for (int i = 0; i < statements.mappings; ++i)
        statements.update.bind(i + 1, Value(money(statements.sums.column(i))));
    statements.update.bind(":IDD", Value(clientId));
    run(statements.update);
}

calc::OverviewFigures ClientRecalc::overview(std::int64_t clientId) {
    calc::OverviewInputs in;
    {
        InUse use(totalsRecord_);
        totalsRecord_.bind(1, Value(clientId));
        if (!totalsRecord_.step()) throw engine::EngineError("de TotWoning-rij van de klant ontbreekt");
        in.WONINGFF_CAT1 = money(totalsRecord_.column(0));
        in.WONINGFF_CAT2 = money(totalsRecord_.column(1));
        in.WONINGKOSTEN_CAT1 = money(totalsRecord_.column(2));
        in.WONINGKOSTEN_CAT2 = money(totalsRecord_.column(3));
    }
    {
        // Without a general record the shares are empty, and so every figure handed over is 0.
        InUse use(general_);
        general_.bind(1, Value(clientId));
        if (general_.step()) {
            in.KAPITAALVERZ = money(general_.column(0));
            in.VERHUUR = money(general_.column(1));
            in.AANDEELBELPL = money(general_.column(2));
            in.AANDEELPARTNER = money(general_.column(3));
        }
    }
    return calc::overviewFigures(in);
}

void ClientRecalc::writeHostTotals(Statement& update, Statement& insert, std::int64_t clientId, Currency woning,
                                   Currency aftrekEwSchuld) {
    {
        InUse use(update);
        update.bind(1, Value(woning));
        update.bind(2, Value(aftrekEwSchuld));
        update.bind(3, Value(clientId));
        run(update);
        if (db_.changes() > 0) return;
    }
    InUse use(insert);
    insert.bind(1, Value(woning));
    insert.bind(2, Value(aftrekEwSchuld));
    insert.bind(3, Value(clientId));
    run(insert);
}

}  // namespace woning::host
