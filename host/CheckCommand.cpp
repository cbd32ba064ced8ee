#include "host/CheckCommand.h"

#include "engine/Database.h"
#include "host/ClientEdit.h"
#include "host/FilingChecks.h"
#include "host/HostCommands.h"
#include "host/OrphanRows.h"
#include "host/backup/AutomaticBackup.h"
#include "host/recalc/RecalcRun.h"
#include "host/report/ReportData.h"
#include "host/report/ReportRead.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <variant>

namespace woning::host {

namespace {

// Each client one by one, so that each is told its own reason, as a check of it alone would tell it.
std::vector<ReportOutcome> readEach(ReportRead& reader, std::span<const std::int64_t> ids) {
    std::vector<ReportOutcome> out;
    for (const std::int64_t& id : ids) {
        try {
            out.push_back(std::move(reader.read(std::span(&id, 1)).front()));
        } catch (const std::exception&) {
            out.push_back({id, std::nullopt, std::current_exception(), {}, false});
        }
    }
    return out;
}

// The named clients' report data, a group at a time as recalc reads them. A group that cannot be
// read in one piece (scattered IDs, an ID named twice) or whose read fails is read client by client.
std::vector<ReportOutcome> readGroup(ReportRead& reader, std::span<const std::int64_t> ids) {
    std::vector<std::int64_t> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    if (ids.size() > 1 && reader.readsAsOne(ids) && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
        try {
            return reader.read(ids);
        } catch (const std::exception&) {
        }
    }
    return readEach(reader, ids);
}

// Every client's report data, a group at a time, each group read as the stretch of IDs from its
// least to the next group's least, so that the groups also find every row between the least and
// the greatest client's ID that has no client. No other client's rows lie in a stretch, so one
// with gaps is read as one too. A group whose read fails is read client by client, and then its
// stretch's rows without a client are unknown: `covered` turns false.
class EveryClient {
public:
    EveryClient(ReportRead& reader, const std::vector<std::int64_t>& ids) : reader_(reader), ids_(ids) {}

    std::vector<ReportOutcome> readGroup(std::size_t first, std::size_t size) {
        const std::span group(ids_.data() + first, size);
        const std::size_t next = first + size;
        const std::optional<std::int64_t> before = next < ids_.size() ? std::optional(ids_[next]) : std::nullopt;
        try {
            return reader_.readStretch(group, before, inside_);
        } catch (const std::exception&) {
            covered_ = false;
            return readEach(reader_, group);
        }
    }

    bool covered() const { return covered_; }
    // Of every table, by ID (stretches come in ID order, each by table and ID).
    std::vector<OrphanRows> inside() {
        std::stable_sort(inside_.begin(), inside_.end(), [](const OrphanRows& a, const OrphanRows& b) {
            return tableIndex(a.table) < tableIndex(b.table);
        });
        return std::move(inside_);
    }

    static std::size_t tableIndex(const std::string& table) {
        return static_cast<std::size_t>(std::find(std::begin(ClientTables), std::end(ClientTables), table) -
                                        std::begin(ClientTables));
    }

private:
    ReportRead& reader_;
    const std::vector<std::int64_t>& ids_;
    std::vector<OrphanRows> inside_;
    bool covered_ = true;
};

// Every table's rows without a client, by table and ID as orphanRows gives them, from the rows
// outside the clients' IDs and those the stretches found between them.
std::vector<OrphanRows> everyOrphan(std::vector<OrphanRowsOutside> outside, std::vector<OrphanRows> inside) {
    std::vector<OrphanRows> out;
    auto from = inside.begin();
    for (std::size_t table = 0; table < outside.size(); ++table) {
        std::move(outside[table].below.begin(), outside[table].below.end(), std::back_inserter(out));
        for (; from != inside.end() && EveryClient::tableIndex(from->table) == table; ++from)
            out.push_back(std::move(*from));
        std::move(outside[table].above.begin(), outside[table].above.end(), std::back_inserter(out));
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
    const bool everyClient = clientIds.empty();
    // Rows whose client is gone: of the named clients, or of any when none is named. Over every
    // client those outside the clients' IDs are looked for here, those between them as the groups
    // are read.
    std::vector<OrphanRows> orphans;
    std::vector<OrphanRowsOutside> outside;
    const auto orphansFailed = [&](const std::exception& e) {
        err << "zurv-host check: rijen zonder klant: " << e.what() << "\n";
        return ExitNotChecked;
    };
    try {
        if (everyClient && ids.empty())
            orphans = orphanRows(*db);
        else if (everyClient)
            outside = orphanRowsOutside(*db, ids.front(), ids.back());
    } catch (const std::exception& e) {
        return orphansFailed(e);
    }
    EveryClient every(*reader, ids);
    bool orphansUnknown = false;
    const std::size_t groupSize = RecalcOptions{}.groupSize;
    for (std::size_t first = 0; first < ids.size(); first += groupSize) {
        const std::size_t size = std::min(groupSize, ids.size() - first);
        const std::vector<ReportOutcome> outcomes =
            everyClient ? every.readGroup(first, size) : readGroup(*reader, std::span(ids.data() + first, size));
        for (const ReportOutcome& outcome : outcomes) {
            const std::int64_t id = outcome.id;
            if (!everyClient && outcome.rowsRead) {
                orphans.insert(orphans.end(), outcome.orphans.begin(), outcome.orphans.end());
            } else if (!everyClient) {
                try {
                    for (OrphanRows& rows : orphanRows(*db, id)) orphans.push_back(std::move(rows));
                } catch (const std::exception& e) {
                    orphansUnknown = true;
                    orphansFailed(e);
                }
            }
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
                if (!outcome.orphans.empty()) continue;
                ++unreadable;
                err << "zurv-host check: " << e.what() << " in " << file->string() << "\n";
            } catch (const std::exception& e) {
                ++unreadable;
                err << "zurv-host check: klant " << id << ": " << e.what() << "\n";
            }
        }
    }
    if (everyClient && !ids.empty()) {
        try {
            orphans = every.covered() ? everyOrphan(std::move(outside), every.inside()) : orphanRows(*db);
        } catch (const std::exception& e) {
            orphansUnknown = true;
            orphansFailed(e);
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
    if (unreadable > 0 || orphansUnknown) return ExitNotChecked;
    return findings == 0 ? ExitOk : ExitFailure;
}

}  // namespace woning::host
