#pragma once

// What a recalc holds in memory beyond SQLite's page cache, which fills up to its set size with
// any database larger than that and so grows with the clients by design: each run in a fresh
// process of the benchmark itself, which prints its peak resident set and the page cache's peak,
// both in kB.

#include "bench/BenchSupport.h"
#include "host/HostCommands.h"
#include "host/recalc/Recalc.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace woning::bench {

inline constexpr const char* RecalcMemoryProbe = "--memory-probe";

// The child's side: recalc of every client of the database in dir.
inline int recalcMemoryProbe(const char* dir) {
    std::ostringstream out, err;
    if (host::recalcCommand(host::DatabasePlace(dir), {}, out, err) != host::ExitOk) {
        std::fprintf(stderr, "recalc failed: %s\n", err.str().c_str());
        return 1;
    }
    sqlite3_int64 current = 0;
    sqlite3_int64 pageCachePeak = 0;
    sqlite3_status64(SQLITE_STATUS_PAGECACHE_OVERFLOW, &current, &pageCachePeak, 0);
    std::printf("%ld %lld\n", peakRssKb(), static_cast<long long>(pageCachePeak / 1024));
    return 0;
}

// Peak resident set minus the page cache's peak of a recalc of dir in a fresh process, in kB;
// -1 when the probe did not report.
inline long recalcMemoryBeyondPageCache(const fs::path& dir) {
    std::string command = "'";
    command += selfPath() + "' " + RecalcMemoryProbe + " '" + dir.string() + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    long rss = -1;
    long pageCache = -1;
    if (std::fscanf(child, "%ld %ld", &rss, &pageCache) != 2) rss = -1;
    pclose(child);
    return rss < 0 ? -1 : rss - pageCache;
}

}  // namespace woning::bench
