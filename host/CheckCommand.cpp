#include "host/CheckCommand.h"

#include "engine/Database.h"
#include "host/FilingChecks.h"
#include "host/HostCommands.h"
#include "host/OrphanRows.h"
#include "host/recalc/RecalcRun.h"
#include "host/backup/AutomaticBackup.h"
#include "host/report/ReportData.h"

#include <exception>
#include <memory>
#include <ostream>
#include <variant>

namespace woning::host {

int checkCommand(const DatabasePlace& place, const std::vector<std::int64_t>& clientIds, std::ostream& out,
                 std::ostream& err) {
    const auto file = existingDatabase(place, err);
    if (!file) return ExitNotChecked;
    std::shared_ptr<engine::Database> db;
    std::vector<std::int64_t> ids;
    try {
        db = openSuiteDatabase(place, {}, Access::Read);
        ids = clientIds.empty() ? allClientIds(*db) : clientIds;
    } catch (const std::exception& e) {
        err << "zurv-host check: " << e.what() << "\n";
        return ExitNotChecked;
    }
    std::size_t findings = 0, clientsWithFindings = 0, unreadable = 0;
    // Rows whose client is gone: of the named clients, or of any when none is named.
    std::vector<OrphanRows> orphans;
    try {
        if (clientIds.empty())
            orphans = orphanRows(*db);
        else
            for (const std::int64_t id : clientIds)
                for (OrphanRows& rows : orphanRows(*db, id)) orphans.push_back(std::move(rows));
    } catch (const std::exception& e) {
        err << "zurv-host check: rijen zonder klant: " << e.what() << "\n";
        return ExitNotChecked;
    }
    const auto hasOrphans = [&](std::int64_t id) {
        for (const OrphanRows& rows : orphans)
            if (const auto* whole = std::get_if<std::int64_t>(&rows.id); whole && *whole == id) return true;
        return false;
    };
    for (const std::int64_t id : ids) {
        try {
            const ReportData data = readReportData(*db, id);
            const auto found = filingChecks(data);
            if (found.empty()) continue;
            ++clientsWithFindings;
            findings += found.size();
            out << "Klant " << id << " (" << data.client.name << "):\n";
            for (const CheckFinding& finding : found) out << "  - " << finding.text << "\n";
        } catch (const UnknownClientError& e) {
            // A client that is gone with rows left behind is named with those rows below.
            if (hasOrphans(id)) continue;
            ++unreadable;
            err << "zurv-host check: " << e.what() << " in " << file->string() << "\n";
        } catch (const std::exception& e) {
            ++unreadable;
            err << "zurv-host check: klant " << id << ": " << e.what() << "\n";
        }
    }
    if (!orphans.empty()) {
        out << "Rijen zonder klant:\n";
        // The server's string is left to the user: its shown form leaves out what it must not show.
        const std::string where = place.onServer() ? "--server DSN" : place.dir.string();
        for (const OrphanRows& rows : orphans) out << "  - " << orphanRowsText(rows, where) << "\n";
        findings += orphans.size();
    }
    // Not a client's finding but the office's: without a recent copy every client's return is at risk.
    if (const auto stale = backup::staleBackupFinding(place, backup::Clock::now())) {
        ++findings;
        out << "Database:\n  - " << *stale << "\n";
    }
    if (findings == 0)
        out << "Geen bijzonderheden bij " << (ids.size() - unreadable) << " klant(en)";
    else
        out << findings << " controle(s) bij " << clientsWithFindings << " klant(en)";
    if (unreadable > 0) out << "; " << unreadable << " klant(en) niet gecontroleerd";
    out << "\n";
    if (unreadable > 0) return ExitNotChecked;
    return findings == 0 ? ExitOk : ExitFailure;
}

}  // namespace woning::host
