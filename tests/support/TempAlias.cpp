/*
 * Sets up a temporary database and points the process at it through ZURV_ALIASES, then undoes both
 * on destruction. The session resolves the alias by name, so the aliases file and the variable
 * must be in place before its cached connections are dropped and it is asked again. As the
 * environment and session are process-wide, nested instances must end in reverse order.
 */
#include "TempAlias.h"

#include "engine/Database.h"
#include "engine/Session.h"
#include "engine/Text.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace woning::testing {

namespace {

std::filesystem::path makeTempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "woning-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return std::filesystem::path(buffer.data());
}

}  // namespace

TempAlias::TempAlias(Backend backend) : backend_(backend), dir_(makeTempDirectory()) {
    if (backend_ == Backend::Postgres) schema_ = std::make_unique<ServerSchema>();
    // Copied before setenv, which may invalidate the returned pointer; the flag tells an unset
    // variable from one set to an empty string.
    if (const char* previous = std::getenv("ZURV_ALIASES")) {
        hadPreviousAliases_ = true;
        previousAliases_ = previous;
    }
    {
        // The enclosing block closes the stream, so the file is complete on disk before anything
        // reads it.
        std::ofstream ini(aliasesFile());
        if (schema_)
            ini << "[" << Alias << "]\nDRIVER=postgresql\nDSN=" << schema_->dsn() << "\n";
        else
            ini << "[" << Alias << "]\nPATH=" << dir_.string() << "\n";
    }
    setenv("ZURV_ALIASES", aliasesFile().c_str(), 1);
    // The handle is dropped at once; this call is here to create the file, which otherProgram
    // later opens without the create flag.
    if (!schema_) engine::Database::open(databaseFile(), /*create=*/true);
    engine::Session::instance().reset();
}

TempAlias::~TempAlias() {
    // Connections are let go first, before the files and schema beneath them disappear.
    engine::Session::instance().reset();
    if (hadPreviousAliases_)
        setenv("ZURV_ALIASES", previousAliases_.c_str(), 1);
    else
        unsetenv("ZURV_ALIASES");
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
    schema_.reset();
}

std::shared_ptr<engine::Database> TempAlias::database() const { return engine::Session::instance().database(Alias); }

std::shared_ptr<engine::Database> TempAlias::otherProgram() const {
    if (schema_) return engine::Database::connect(schema_->dsn());
    return engine::Database::open(databaseFile());
}

std::string TempAlias::storedName(std::string_view name) const {
    return schema_ ? engine::text::lower(name) : std::string(name);
}

void TempAlias::exec(std::string_view sql) const { database()->exec(sql); }

}  // namespace woning::testing
