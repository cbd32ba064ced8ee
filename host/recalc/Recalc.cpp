#include "host/recalc/Recalc.h"

#include "data/Constants.h"
#include "engine/Database.h"
#include "engine/Session.h"
#include "host/HostCommands.h"
#include "host/recalc/RecalcFailure.h"
#include "host/recalc/RecalcProgress.h"
#include "host/recalc/RecalcRun.h"
#include "host/schema/Schema.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace woning::host {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t DefaultGroupSize = 1000;
constexpr long long DefaultProgressSeconds = 3;

// A whole number from the environment: its name, the value when it is unset, and the range it
// must lie in.
struct Setting {
    const char* name;
    long long fallback;
    long long minimum;
    long long maximum;
};

// The value of the setting, or nullopt after a line on err that names the setting, the text
// found and the range, when it is set to anything but a whole number in its range (a wait that
// silently became no wait, or an interval the clock cannot hold, would be worse than no run).
std::optional<long long> settingFromEnvironment(const Setting& setting, std::ostream& err) {
    const char* text = std::getenv(setting.name);
    if (!text) return setting.fallback;
    const std::string_view value(text);
    long long number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec == std::errc() && end == value.data() + value.size() && !value.empty() && number >= setting.minimum &&
        number <= setting.maximum)
        return number;
    err << "zurv-host recalc: " << setting.name << " is '" << value << "'; verwacht een geheel getal van "
        << formatCount(setting.minimum) << " tot en met " << formatCount(setting.maximum) << "\n";
    return std::nullopt;
}

std::vector<std::int64_t> withoutRepeats(const std::vector<std::int64_t>& ids) {
    std::vector<std::int64_t> out;
    std::unordered_set<std::int64_t> seen;
    for (std::int64_t id : ids)
        if (seen.insert(id).second) out.push_back(id);
    return out;
}

// Redrawing in place only makes sense on a terminal; a log file would fill with carriage returns.
RecalcProgress::Display displayFor(const std::ostream& err) {
    return &err == &std::cerr && isatty(STDERR_FILENO) ? RecalcProgress::Display::Terminal
                                                       : RecalcProgress::Display::Lines;
}

// "6,2 s": tenths of a second with a decimal comma, as the host shows numbers.
std::string secondsText(double seconds) {
    const long long tenths = static_cast<long long>(seconds * 10 + 0.5);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " s";
}

}  // namespace

int recalcCommand(const DatabasePlace& place, const std::vector<std::int64_t>& clientIds, std::ostream& out,
                  std::ostream& err) {
    const fs::path& dir = place.dir;
    const fs::path file = place.onServer() ? fs::path(place.shown()) : dir / DatabaseFileName;
    if (!existingDatabase(place, err)) return ExitFailure;
    // SQLite's busy timeout and the server's lock_timeout are milliseconds in a 32-bit int; the
    // progress interval becomes a duration of the steady clock.
    constexpr long long MaxClockSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(RecalcProgress::Clock::duration::max()).count();
    const auto groupSize = settingFromEnvironment(
        {"ZURV_RECALC_GROUP_SIZE", DefaultGroupSize, 1, std::numeric_limits<long long>::max()}, err);
    const auto progressSeconds =
        settingFromEnvironment({"ZURV_RECALC_PROGRESS_SECONDS", DefaultProgressSeconds, 0, MaxClockSeconds}, err);
    const auto busyMilliseconds = settingFromEnvironment(
        {"ZURV_RECALC_BUSY_MILLISECONDS", engine::Session::BusyTimeoutMs, 0, std::numeric_limits<std::int32_t>::max()},
        err);
    if (!groupSize || !progressSeconds || !busyMilliseconds) return ExitUsage;

    std::shared_ptr<engine::Database> db;
    std::vector<std::int64_t> ids;
    try {
        // A file without the suite's tables (empty, another program's database) is refused untouched.
        db = openSuiteDatabase(place, data::SuiteTables);
        // A run walks every client's rows of seven tables once; a larger page cache than SQLite's
        // 2 MB default keeps the index pages of a group in memory until its commit. This
        // connection only, as is the wait for a lock another program holds (on a server: a row
        // lock).
        if (db->onServer()) {
            // The server reads a lock_timeout of 0 as no limit at all; "no wait" is its shortest.
            db->keepSessionSetting("lock_timeout", std::to_string(std::max(*busyMilliseconds, 1LL)));
        } else {
            db->exec("PRAGMA cache_size = -65536");
            db->exec("PRAGMA busy_timeout = " + std::to_string(*busyMilliseconds));
        }
        ids = clientIds.empty() ? allClientIds(*db) : withoutRepeats(clientIds);
    } catch (const std::exception& error) {
        err << "zurv-host recalc: afgebroken: " << runFailureText(file, error) << "\n";
        return ExitFailure;
    }
    RecalcOptions options;
    options.groupSize = static_cast<std::size_t>(*groupSize);
    RecalcProgress progress(err, displayFor(err), std::chrono::seconds(*progressSeconds));
    try {
        recalcClients(*db, ids, options, progress);
    } catch (const RecalcAborted& aborted) {
        progress.finish();
        err << "zurv-host recalc: afgebroken: " << aborted.what() << "\n";
        return ExitFailure;
    } catch (const std::exception& error) {
        // The statements could not be prepared: a table or column of the suite is missing.
        progress.finish();
        err << "zurv-host recalc: afgebroken: " << runFailureText(file, error) << "\n";
        return ExitFailure;
    }
    progress.finish();

    const RecalcCounts& counts = progress.counts();
    out << "Herberekend: " << formatCount(static_cast<std::int64_t>(counts.done - counts.failed)) << " van "
        << formatCount(static_cast<std::int64_t>(counts.total)) << " klanten in "
        << secondsText(progress.elapsedSeconds());
    if (counts.failed > 0) out << "; mislukt: " << formatCount(static_cast<std::int64_t>(counts.failed));
    out << "\n";
    return counts.failed > 0 ? ExitFailure : ExitOk;
}

}  // namespace woning::host
