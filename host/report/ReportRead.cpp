#include "host/report/ReportRead.h"

#include "data/Constants.h"
#include "data/RecordRules.h"

namespace woning::host {

namespace {

void once(engine::Statement& statement) {
    engine::Statement::ResetGuard use(statement);
    statement.exec();
}

}  // namespace

ReportRead::ReportRead(engine::Database& db)
    : db_(db),
      fiscalYear_(data::rules::fiscalYearNumber(data::FiscalYear)),
      reader_(db, RecalcRead::Reading::Report),
      begin_(db.prepare("BEGIN")),
      commit_(db.prepare("COMMIT")),
      rollBack_(db.prepare("ROLLBACK")) {}

std::vector<ReportOutcome> ReportRead::read(std::span<const std::int64_t> clientIds) {
    std::vector<ClientRows> rows;
    once(begin_);
    try {
        rows = reader_.read(clientIds);
    } catch (...) {
        if (db_.inTransaction()) once(rollBack_);
        throw;
    }
    once(commit_);
    std::vector<ReportOutcome> out;
    out.reserve(rows.size());
    for (const ClientRows& client : rows) {
        ReportOutcome outcome{client.id, std::nullopt, nullptr};
        try {
            outcome.data = reportData(client, fiscalYear_);
        } catch (const std::exception&) {
            outcome.failure = std::current_exception();
        }
        out.push_back(std::move(outcome));
    }
    return out;
}

}  // namespace woning::host
