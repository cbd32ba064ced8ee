#include "data/engine/Session.h"

#include "data/engine/Database.h"
#include "data/engine/Errors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace woning::engine {

namespace {

std::string trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

const char* nonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] != '\0' ? value : nullptr;
}

// Reads KEY of [SECTION] from an INI file; section and key compare without regard to case.
// A missing file, section or key gives nullopt.
std::optional<std::string> readIniValue(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    const std::string wantedSection = upper(std::string(section));
    const std::string wantedKey = upper(std::string(key));
    std::string line;
    bool inSection = false;
    bool firstLine = true;
    while (std::getline(in, line)) {
        if (firstLine && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        firstLine = false;
        std::string text = trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text.front() == '[') {
            std::size_t close = text.find(']');
            inSection = close != std::string::npos && upper(trim(text.substr(1, close - 1))) == wantedSection;
            continue;
        }
        if (!inSection) continue;
        std::size_t eq = text.find('=');
        if (eq == std::string::npos || upper(trim(text.substr(0, eq))) != wantedKey) continue;
        std::string value = trim(text.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

// The answers read from one aliases file, kept while the file stays as it was: a look-up costs a
// stat of the file instead of reading it (the datasets of one window look their alias up at every
// open). A rewrite changes the file's size, times or inode, except one within the same tick of
// the file system's clock as the stamp was taken: so answers are only kept from a file whose
// times lie well before the moment it was read, and any later write must then move them.
class AliasesFileCache {
public:
    std::optional<std::string> path(const std::filesystem::path& file, const std::string& alias) {
        std::lock_guard lock(mutex_);
        Stamp now = stampOf(file);
        if (!now.settled) return readIniValue(file, alias, "PATH");
        if (file != file_ || !(now == stamp_)) {
            file_ = file;
            stamp_ = now;
            answers_.clear();
        }
        std::string key = upper(alias);
        auto it = answers_.find(key);
        if (it == answers_.end()) it = answers_.emplace(key, readIniValue(file, alias, "PATH")).first;
        return it->second;
    }

private:
    // Seconds a file's times must lie in the past before its contents are trusted to stay.
    static constexpr time_t SettleSeconds = 2;

    struct Stamp {
        bool settled = false;  // exists, and last written well before now
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& o) const {
            return device == o.device && inode == o.inode && size == o.size &&
                   modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
                   changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };

    static Stamp stampOf(const std::filesystem::path& file) {
        struct stat info {};
        Stamp stamp;
        if (::stat(file.c_str(), &info) != 0) return stamp;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        stamp.changed = info.st_ctim;
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        const time_t latest = std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec);
        stamp.settled = latest + SettleSeconds < clock.tv_sec;
        return stamp;
    }

    std::mutex mutex_;
    std::filesystem::path file_;
    Stamp stamp_;
    std::map<std::string, std::optional<std::string>> answers_;  // by upper-case alias
};

AliasesFileCache& aliasesFileCache() {
    static auto* cache = new AliasesFileCache();
    return *cache;
}

}  // namespace

struct Session::Cache {
    std::mutex mutex;
    pid_t owner = getpid();
    std::map<std::string, std::shared_ptr<Database>> connections;
    // The connection key of a database file as named by its alias: resolving links and ".." costs
    // a system call per path component, so it is done once per name.
    std::map<std::string, std::string> canonicalNames;

    // A connection must not cross fork(): closing it in the child could disturb the parent's
    // locks, so a child abandons the inherited ones unclosed and opens its own.
    void leaveInheritedConnections() {
        if (owner == getpid()) return;
        static auto* abandoned = new std::vector<std::shared_ptr<Database>>();
        for (auto& entry : connections) abandoned->push_back(std::move(entry.second));
        connections.clear();
        owner = getpid();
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
    // A host may change the file while we run: every look-up sees its current contents.
    auto path = aliasesFileCache().path(aliasesFile(), alias);
    if (!path || path->empty()) return std::nullopt;
    return std::filesystem::path(*path);
}

std::shared_ptr<Database> Session::database(const std::string& alias) {
    auto directory = aliasDirectory(alias);
    if (!directory)
        throw EngineError("Alias \"" + alias + "\" is onbekend (aliasbestand " + aliasesFile().string() + ")");
    std::filesystem::path file = *directory / "zurv.sqlite";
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
    if (!slot) slot = Database::open(file);
    return slot;
}

void Session::reset() {
    if (!cache_) return;
    std::lock_guard lock(cache_->mutex);
    cache_->leaveInheritedConnections();
    cache_->connections.clear();
    cache_->canonicalNames.clear();
}

}  // namespace woning::engine
