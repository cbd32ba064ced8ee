#include "host/CheckCommand.h"

#include "engine/Database.h"
#include "host/FilingChecks.h"
#include "host/HostCommands.h"
#include "host/OrphanRows.h"
#include "host/recalc/RecalcRun.h"
#include "host/backup/AutomaticBackup.h"
#include "host/report/ReportData.h"
#include "host/report/ReportRead.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <variant>

namespace woning::host {

namespace {

// The clients' report data, a group at a time as recalc reads them. A group that cannot be read
// in one piece (scattered IDs, an ID named twice) or whose read fails is read client by client,
// so that each client is told its own reason, as a check of it alone would tell it.
std::vector<ReportOutcome> readGroup(ReportRead& reader, std::span<const std::int64_t> ids) {
    std::vector<std::int64_t> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    if (ids.size() > 1 && reader.readsAsOne(ids) && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        try {
            return reader.read(ids);
        } catch (const std::exception&) {
        }
    }
    std::vector<ReportOutcome> out;
    for (const std::int64_t& id : ids) {
        try {
            out.push_back(std::move(reader.read(std::span(&id, 1)).front()));
        } catch (const std::exception&) {
            out.push_back({id, std::nullopt, std::current_exception()});
        }
    }
    return out;
}

}  // namespace

int checkCommand(const DatabasePlace& place, const std::vector<std::int64_t>& clientIds, std::ostream& out,
                 std::ostream& err) {
    const auto file = existingDatabase(place, err);
    if (!file) return ExitNotChecked;
    std::shared_ptr<engine::Database> db;
    std::vector<std::int64_t> ids;
    std::optional<ReportRead> reader;
    try {
        db = openSuiteDatabase(place, {}, Access::Read);
        ids = clientIds.empty() ? allClientIds(*db) : clientIds;
        reader.emplace(*db);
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
    const std::size_t groupSize = RecalcOptions{}.groupSize;
    for (std::size_t first = 0; first < ids.size(); first += groupSize) {
        const std::span group(ids.data() + first, std::min(groupSize, ids.size() - first));
        for (const ReportOutcome& outcome : readGroup(*reader, group)) {
            const std::int64_t id = outcome.id;
            try {
                if (outcome.failure) std::rethrow_exception(outcome.failure);
                const ReportData& data = *outcome.data;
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
