#include "engine/Session.h"

#include "engine/AliasesFile.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresBackend.h"
#include "engine/Process.h"
#include "engine/Text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace woning::engine {

namespace {

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] != '\0' ? value : nullptr;
}

// The whole of a small file, or nullopt when it cannot be read. Plain system calls: a look-up
// runs at the first open of a call's tables and at every alias description, and a file stream
// costs several times as much to set up.
std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string contents;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return contents;
}

// The keys of [SECTION] of an INI file (upper-case key -> value); section and key compare without
// regard to case. A missing file or section gives an empty map.
std::map<std::string, std::string> readIniSection(const std::filesystem::path& file, std::string_view section) {
    std::map<std::string, std::string> values;
    auto contents = readSmallFile(file);
    if (!contents) return values;
    std::string_view rest(*contents);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    const std::string wantedSection = engine::text::upper(section);
    bool inSection = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        std::string text(engine::text::trimmed(line));
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text.front() == '[') {
            std::size_t close = text.find(']');
            inSection = close != std::string::npos &&
                        engine::text::upper(engine::text::trimmed(text.substr(1, close - 1))) == wantedSection;
            continue;
        }
        if (!inSection) continue;
        std::size_t eq = text.find('=');
        if (eq == std::string::npos) continue;
        std::string key = engine::text::upper(engine::text::trimmed(text.substr(0, eq)));
        values.emplace(std::move(key), readAliasValue(engine::text::trimmed(text.substr(eq + 1))));
    }
    return values;
}

// What the host names in HostDatabaseVariable, as messages may show it: a server by its parsed
// host, port, database and user only, never the connection string itself.
constexpr std::string_view ServerKeyPrefix = "postgresql:";
std::string shownHostDatabase(std::string_view expected) {
    if (expected.starts_with(ServerKeyPrefix))
        return backend::describeDsn(std::string(expected.substr(ServerKeyPrefix.size())));
    return std::string(expected);
}

[[noreturn]] void refuseOtherDatabase(const std::string& alias, const std::string& shownTarget, const char* expected) {
    throw EngineError("Alias \"" + alias + "\" wijst naar " + shownTarget + ", maar het programma heeft " +
                      shownHostDatabase(expected) + " geopend; er wordt niets gelezen of geschreven");
}

std::string valueOf(const std::map<std::string, std::string>& values, const char* key) {
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

}  // namespace

struct Session::Cache {
    std::mutex mutex;
    std::int64_t owner = currentProcessId();
    std::map<std::string, std::shared_ptr<Database>> connections;
    // The connection key of a database file as named by its alias: resolving links and ".." costs
    // a system call per path component, so it is done once per name.
    std::map<std::string, std::string> canonicalNames;
    // The connection of the tables open on an alias (see tableDatabase), held by those tables.
    std::map<std::string, std::weak_ptr<Database>> openTables;

    // A connection must not cross fork(): closing it in the child could disturb the parent's
    // locks, so a child abandons the inherited ones unclosed and opens its own.
    void leaveInheritedConnections() {
        if (owner == currentProcessId()) return;
        static auto* abandoned = new std::vector<std::shared_ptr<Database>>();
        for (auto& entry : connections) abandoned->push_back(std::move(entry.second));
        connections.clear();
        openTables.clear();
        owner = currentProcessId();
    }
};

Session& Session::instance() {
    static Session session;
    return session;
}

std::filesystem::path Session::aliasesFile() {
    if (const char* explicitFile = nonEmptyEnv("ZURV_ALIASES")) return explicitFile;
    if (const char* config = nonEmptyEnv("XDG_CONFIG_HOME"))
        return std::filesystem::path(config) / "zurv" / "aliases.ini";
    if (const char* home = nonEmptyEnv("HOME")) return std::filesystem::path(home) / ".config" / "zurv" / "aliases.ini";
    return std::filesystem::path("zurv") / "aliases.ini";
}

std::optional<Session::AliasTarget> Session::aliasTarget(const std::string& alias) const {
    // Read at every look-up: the file is tiny and a host may change it while we run.
    const auto values = readIniSection(aliasesFile(), alias);
    const std::string driver = text::lower(valueOf(values, "DRIVER"));
    if (driver == "postgresql") {
        std::string dsn = valueOf(values, "DSN");
        if (dsn.empty()) return std::nullopt;
        return AliasTarget{.server = true, .directory = {}, .dsn = std::move(dsn)};
    }
    if (!driver.empty() && driver != "sqlite") return std::nullopt;
    std::string path = valueOf(values, "PATH");
    // A NUL byte cannot be part of a directory name; every system call would cut the path there.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    return AliasTarget{.server = false, .directory = std::filesystem::path(path), .dsn = {}};
}

std::optional<std::filesystem::path> Session::aliasDirectory(const std::string& alias) const {
    auto target = aliasTarget(alias);
    if (!target) return std::nullopt;
    if (target->server) return std::filesystem::path(backend::describeDsn(target->dsn));
    return target->directory;
}

std::shared_ptr<Database> Session::database(const std::string& alias) {
    auto target = aliasTarget(alias);
    if (!target) throw EngineError("Alias \"" + alias + "\" is onbekend (aliasbestand " + aliasesFile().string() + ")");
    if (!cache_) cache_ = std::make_shared<Cache>();
    const std::vector<std::string_view> required(requiredTables_.begin(), requiredTables_.end());
    const char* expected = nonEmptyEnv(HostDatabaseVariable);
    if (target->server) {
        const std::string key = std::string(ServerKeyPrefix) + target->dsn;
        if (expected && key != expected) refuseOtherDatabase(alias, backend::describeDsn(target->dsn), expected);
        std::lock_guard lock(cache_->mutex);
        cache_->leaveInheritedConnections();
        auto& slot = cache_->connections[key];
        if (!slot) slot = Database::connect(target->dsn, required);
        return slot;
    }
    std::filesystem::path file = target->directory / DatabaseFileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        throw EngineError("Databasebestand " + file.string() + " van alias \"" + alias + "\" bestaat niet");

    std::lock_guard lock(cache_->mutex);
    cache_->leaveInheritedConnections();
    auto named = cache_->canonicalNames.find(file.string());
    if (named == cache_->canonicalNames.end()) {
        std::string key = std::filesystem::weakly_canonical(file, ec).string();
        if (ec) key = std::filesystem::absolute(file).string();
        named = cache_->canonicalNames.emplace(file.string(), std::move(key)).first;
    }
    if (expected) {
        if (std::string_view(expected).starts_with(ServerKeyPrefix))
            refuseOtherDatabase(alias, file.string(), expected);
        auto hostNamed = cache_->canonicalNames.find(expected);
        if (hostNamed == cache_->canonicalNames.end()) {
            std::string key = std::filesystem::weakly_canonical(expected, ec).string();
            if (ec) key = std::filesystem::absolute(expected).string();
            hostNamed = cache_->canonicalNames.emplace(expected, std::move(key)).first;
        }
        if (hostNamed->second != named->second) refuseOtherDatabase(alias, file.string(), expected);
    }
    auto& slot = cache_->connections[named->second];
    // A database the user may only read (a copy on a read-only share, a file without write
    // permission) still opens, so the window can show the client and be closed; its writes fail
    // one by one, each with its own message.
    if (!slot) slot = Database::openAsAllowed(file, required);
    return slot;
}

std::shared_ptr<Database> Session::tableDatabase(const std::string& alias) {
    if (cache_) {
        std::lock_guard lock(cache_->mutex);
        cache_->leaveInheritedConnections();
        auto held = cache_->openTables.find(alias);
        if (held != cache_->openTables.end()) {
            if (auto db = held->second.lock()) return db;
        }
    }
    // The tables' hold on the connection is a pointer that shares ownership of this one, so the
    // entry expires once the last table lets go, while the connection itself stays cached.
    auto connection = std::make_shared<std::shared_ptr<Database>>(database(alias));
    std::shared_ptr<Database> held(connection, connection->get());
    std::lock_guard lock(cache_->mutex);
    cache_->openTables[alias] = held;
    return held;
}

void Session::requireTables(std::span<const std::string_view> tables) {
    for (std::string_view table : tables)
        if (std::find(requiredTables_.begin(), requiredTables_.end(), table) == requiredTables_.end())
            requiredTables_.emplace_back(table);
}

void Session::reset() {
    requiredTables_.clear();
    if (!cache_) return;
    std::lock_guard lock(cache_->mutex);
    cache_->leaveInheritedConnections();
    cache_->connections.clear();
    cache_->canonicalNames.clear();
    cache_->openTables.clear();
}

}  // namespace woning::engine
