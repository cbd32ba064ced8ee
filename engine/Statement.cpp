/*
 * Forwards binding, stepping and column reads to a backend handle that one Statement owns at a
 * time. Binding by name first resolves to an index and then takes the same path as binding by
 * index. When a Statement ends or is assigned over, its handle goes back to the Database it came
 * from if cached, and is destroyed otherwise.
 */
#include "engine/Statement.h"

#include "engine/Database.h"
#include "engine/Errors.h"

namespace woning::engine {

Statement::Statement(Database& db, std::unique_ptr<backend::StatementHandle> handle, bool cached)
    : db_(&db), handle_(std::move(handle)), cached_(cached) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), handle_(std::move(other.handle_)), cached_(other.cached_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Must run before db_ and cached_ are overwritten: the old handle has to go back to the
        // Database that it came from.
        release();
        db_ = other.db_;
        handle_ = std::move(other.handle_);
        cached_ = other.cached_;
    }
    return *this;
}

Statement::~Statement() { release(); }

void Statement::release() noexcept {
    // A moved-from Statement has a null handle, so it hands nothing back and leaves db_ untouched.
    if (cached_ && handle_) db_->recycle(std::move(handle_));
    handle_.reset();
}

void Statement::bind(int index, const Value& value) { handle_->bind(index, value); }

int Statement::parameterIndex(std::string_view name) const {
    // Strips one prefix character at most: ":IDD" and "IDD" both look up "IDD".
    if (!name.empty() && (name.front() == ':' || name.front() == '@' || name.front() == '$')) name.remove_prefix(1);
    return handle_->parameterIndex(name);
}

void Statement::bind(std::string_view name, const Value& value) {
    int index = parameterIndex(name);
    // Indexes start at 1, so 0 is free to mean absent.
    if (index == 0) throw EngineError("Parameter " + std::string(name) + " komt niet voor in de opdracht");
    bind(index, value);
}

bool Statement::hasParameter(std::string_view name) const { return parameterIndex(name) != 0; }

bool Statement::step() { return handle_->step(); }

int Statement::exec() {
    while (step()) {
    }
    return db_->changes();
}

void Statement::reset() { handle_->reset(); }

int Statement::columnCount() const { return handle_->columnCount(); }

std::string Statement::columnName(int column) const { return handle_->columnName(column); }

Value Statement::column(int column) const { return handle_->column(column); }

bool Statement::columnIsBlob(int column) const { return handle_->columnIsBlob(column); }

}  // namespace woning::engine
