#include "data/engine/Session.h"

#include "data/engine/Text.h"

#include "data/engine/Database.h"
#include "data/engine/Errors.h"
#include "data/engine/Process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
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
// runs at every dataset open, and a file stream costs several times as much to set up.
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

// Reads KEY of [SECTION] from an INI file; section and key compare without regard to case.
// A missing file, section or key gives nullopt.
std::optional<std::string> readIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key) {
    auto contents = readSmallFile(file);
    if (!contents) return std::nullopt;
    std::string_view rest(*contents);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    const std::string wantedSection = engine::text::upper(section);
    const std::string wantedKey = engine::text::upper(key);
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
        if (eq == std::string::npos || engine::text::upper(engine::text::trimmed(text.substr(0, eq))) != wantedKey) continue;
        std::string value(engine::text::trimmed(text.substr(eq + 1)));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

}  // namespace

struct Session::Cache {
    std::mutex mutex;
    std::int64_t owner = currentProcessId();
    std::map<std::string, std::shared_ptr<Database>> connections;
    // The connection key of a database file as named by its alias: resolving links and ".." costs
    // a system call per path component, so it is done once per name.
    std::map<std::string, std::string> canonicalNames;

    // A connection must not cross fork(): closing it in the child could disturb the parent's
    // locks, so a child abandons the inherited ones unclosed and opens its own.
    void leaveInheritedConnections() {
        if (owner == currentProcessId()) return;
        static auto* abandoned = new std::vector<std::shared_ptr<Database>>();
        for (auto& entry : connections) abandoned->push_back(std::move(entry.second));
        connections.clear();
        owner = currentProcessId();
    }
};

Session& Session::instance() {
    static Session session;
    return session;
}

std::filesystem::path Session::aliasesFile() {
    if (const char* explicitFile = nonEmptyEnv("ZURV_ALIASES")) return explicitFile;
    if (const char* config = nonEmptyEnv("XDG_CONFIG_HOME")) return std::filesystem::path(config) / "zurv" / "aliases.ini";
    if (const char* home = nonEmptyEnv("HOME")) return std::filesystem::path(home) / ".config" / "zurv" / "aliases.ini";
    return std::filesystem::path("zurv") / "aliases.ini";
}

std::optional<std::filesystem::path> Session::aliasDirectory(const std::string& alias) const {
    // Read at every look-up: the file is tiny and a host may change it while we run.
    auto path = readIniValue(aliasesFile(), alias, "PATH");
    // A NUL byte cannot be part of a directory name; every system call would cut the path there.
    if (!path || path->empty() || path->find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(*path);
}

std::shared_ptr<Database> Session::database(const std::string& alias) {
    auto directory = aliasDirectory(alias);
    if (!directory)
        throw EngineError("Alias \"" + alias + "\" is onbekend (aliasbestand " + aliasesFile().string() + ")");
    std::filesystem::path file = *directory / DatabaseFileName;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        throw EngineError("Databasebestand " + file.string() + " van alias \"" + alias + "\" bestaat niet");

    if (!cache_) cache_ = std::make_shared<Cache>();
    std::lock_guard lock(cache_->mutex);
    cache_->leaveInheritedConnections();
    auto named = cache_->canonicalNames.find(file.string());
    if (named == cache_->canonicalNames.end()) {
        std::string key = std::filesystem::weakly_canonical(file, ec).string();
        if (ec) key = std::filesystem::absolute(file).string();
        named = cache_->canonicalNames.emplace(file.string(), std::move(key)).first;
    }
    auto& slot = cache_->connections[named->second];
    if (!slot) {
        const std::vector<std::string_view> required(requiredTables_.begin(), requiredTables_.end());
        slot = Database::open(file, false, required);
    }
    return slot;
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
}

}  // namespace woning::engine
