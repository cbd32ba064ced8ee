/*
 * Finds or starts a PostgreSQL server for the tests and gives a test its own schema on it. A
 * directory counts as a running server when it holds a socket file, and clusters are started and
 * stopped through a shell script. The availability check and the schemas both go through
 * serverDirectory(), so they agree on which server is used. A schema is created and dropped over
 * separate short connections, and stays empty when no server can run.
 */
#include "Backends.h"

#include "engine/Database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace woning::testing {

namespace {

bool serverBinariesInstalled() {
    std::error_code ec;
    // With the error code, a missing folder gives an empty iteration instead of an exception, so
    // the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
        if (std::filesystem::exists(entry.path() / "bin" / "initdb") &&
            std::filesystem::exists(entry.path() / "bin" / "pg_ctl"))
            return true;
    return false;
}

bool hasSocket(const std::string& dir) {
    std::error_code ec;
    // PostgreSQL puts a lock file beside its socket: .s.PGSQL.5432 counts, .s.PGSQL.5432.lock
    // doesn't.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind(".s.PGSQL.", 0) == 0 && entry.path().extension() != ".lock")
            return true;
    return false;
}

std::string clusterScript() { return std::string(WONING_SOURCE_DIR) + "/scripts/pg-cluster.sh"; }

bool runScript(const char* action, const std::string& dir) {
    // The quotes keep a path with spaces in one piece, and the output is dropped, so the exit
    // status is all a caller learns.
    const std::string command = "bash '" + clusterScript() + "' " + action + " '" + dir + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

std::optional<std::string> serverDirectory() {
    // An unset or empty variable, or a directory without a socket, falls through to the next
    // source.
    if (const char* shared = std::getenv("WONING_PG_DIR"); shared && *shared && hasSocket(shared))
        return std::string(shared);
#ifdef WONING_SHARED_PG_DIR
    if (hasSocket(WONING_SHARED_PG_DIR)) return std::string(WONING_SHARED_PG_DIR);
#endif
    if (!serverBinariesInstalled()) return std::nullopt;
    // A cluster of this process's own, for a test binary run by hand.
    static PrivateCluster own;
    // The static is built once per process, so a start that failed isn't tried again on later
    // calls.
    if (!own.running()) return std::nullopt;
    return own.directory();
}

std::string serverUnavailableReason() {
    if (!serverBinariesInstalled() && !std::getenv("WONING_PG_DIR"))
        return "PostgreSQL server binaries (initdb, pg_ctl under /usr/lib/postgresql) are not installed";
    // This call can itself start the process's own cluster, so asking for the reason may take as
    // long as a start.
    if (!serverDirectory()) return "the test PostgreSQL cluster could not be started (see scripts/pg-cluster.sh)";
    return {};
}

PrivateCluster::PrivateCluster() {
    if (!serverBinariesInstalled()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "woning-pg-XXXXXX").string();
    // mkdtemp writes the final name into its argument, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return;
    dir_ = buffer.data();
    // An empty dir_ marks a cluster that never started; running() and the destructor rely on it.
    if (!runScript("start", dir_)) dir_.clear();
}

PrivateCluster::~PrivateCluster() {
    if (!dir_.empty()) runScript("stop", dir_);
}

bool PrivateCluster::running() const { return !dir_.empty() && hasSocket(dir_); }
void PrivateCluster::pause() { runScript("pause", dir_); }
void PrivateCluster::resume() { runScript("resume", dir_); }
void PrivateCluster::freeze() { runScript("freeze", dir_); }
void PrivateCluster::thaw() { runScript("thaw", dir_); }
std::string PrivateCluster::dsn() const { return "host=" + dir_ + " dbname=postgres user=woning"; }

std::string ServerSchema::serverDsn() {
    auto dir = serverDirectory();
    if (!dir) throw std::runtime_error(serverUnavailableReason());
    return "host=" + *dir + " dbname=postgres user=woning";
}

ServerSchema::ServerSchema() {
    // Without a server the schema stays empty; the test skips before it uses it.
    if (!serverUnavailableReason().empty()) return;
    static std::atomic<int> counter{0};
    // The process id and the counter keep parallel processes and successive tests apart, as in
    // t4321_1 and t4321_2.
    name_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    const std::string server = serverDsn();
    auto db = engine::Database::connect(server);
    // The drop comes first because a process id can recur and an earlier run may have left its
    // schema behind.
    db->exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE; CREATE SCHEMA " + name_);
    dsn_ = server + " options='-c search_path=" + name_ + "'";
}

ServerSchema::~ServerSchema() {
    if (name_.empty()) return;
    try {
        auto db = engine::Database::connect(serverDsn());
        // Connecting or dropping can throw, and an exception may not leave a destructor.
        db->exec("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
    } catch (const std::exception&) {
        // A server that went away takes the schema with its cluster.
    }
}

}  // namespace woning::testing
