// A recalculation killed in the middle of a group, at a point the test names instead of a moment
// it guesses: recalculates every client of DB in groups of GROUP_SIZE and, once GROUPS groups are
// committed, kills itself with SIGKILL as the second write into B_Totalen of the next group
// starts. By then that group has written the rows of every table before the host totals and one
// host totals row, and committed nothing. SIGKILL leaves no handler, no flush and no rollback of
// its own to run, as a power cut would. Writes "killed" to standard error just before; exits 0
// when the run ended before that point, 1 when it failed otherwise.
//
//   woning-killed-recalc DB GROUP_SIZE GROUPS
#include "engine/Database.h"
#include "host/recalc/RecalcRun.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using namespace woning;

struct KillInNextGroup : host::RecalcObserver {
    explicit KillInNextGroup(std::size_t groups) : groupsBefore(groups) {}
    void started(std::size_t) override {}
    void clientFailed(std::int64_t, const std::string&) override {}
    void groupCommitted(const host::RecalcCounts&) override { ++committed; }

    void statementStarts(std::string_view sql) {
        if (committed < groupsBefore) return;
        const bool write = sql.starts_with("INSERT") || sql.starts_with("UPDATE");
        if (!write || sql.find("B_Totalen") == std::string_view::npos || ++hostTotalsWrites < 2) return;
        std::fputs("killed\n", stderr);
        std::raise(SIGKILL);
    }

    std::size_t groupsBefore;
    std::size_t committed = 0;
    int hostTotalsWrites = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: woning-killed-recalc DB GROUP_SIZE GROUPS\n");
        return 64;
    }
    try {
        auto db = engine::Database::open(argv[1]);
        KillInNextGroup observer(std::strtoul(argv[3], nullptr, 10));
        db->traceStatements([&observer](std::string_view sql) { observer.statementStarts(sql); });
        host::RecalcOptions options;
        options.groupSize = std::strtoul(argv[2], nullptr, 10);
        host::recalcClients(*db, host::allClientIds(*db), options, observer);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "woning-killed-recalc: %s\n", error.what());
        return 1;
    }
    return 0;
}
