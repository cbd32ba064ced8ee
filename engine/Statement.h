#pragma once

#include "engine/Backend.h"
#include "engine/Value.h"

#include <memory>
#include <string>
#include <string_view>

namespace woning::engine {

class Database;

// A prepared statement (owner of the handle), made by Database::prepare or prepareCached.
// Parameters by 1-based index or by name (":IDD"). Every failure throws EngineError.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    void bind(int index, const Value& value);
    void bind(std::string_view name, const Value& value);  // throws EngineError when absent
    bool hasParameter(std::string_view name) const;
    // Steps once: true while a row is available. A failing step resets the statement.
    bool step();
    // Runs a command to its end (the rows of a RETURNING are passed over) and returns the number
    // of rows it changed. The statement is left done; reset() or a ResetGuard makes it ready again.
    int exec();
    void reset();  // also clears bindings
    int columnCount() const;
    std::string columnName(int column) const;
    // Column as stored: NULL→null, an integer→int64, a floating-point number→double, an exact
    // decimal (a server's numeric)→Currency, text→string.
    Value column(int column) const;
    // Whether the column holds a BLOB: column() gives its bytes as it gives a text.
    bool columnIsBlob(int column) const;
    // Tells prepared statements apart (the cache hands the same one back); nothing else can be
    // done with it.
    const void* id() const { return handle_.get(); }

    // Resets the statement when the scope ends, however it ends, so that one left in the middle
    // of its rows holds no read lock and no stale bindings.
    class ResetGuard {
    public:
        explicit ResetGuard(Statement& statement) : statement_(statement) {}
        ~ResetGuard() { statement_.reset(); }
        ResetGuard(const ResetGuard&) = delete;
        ResetGuard& operator=(const ResetGuard&) = delete;

    private:
        Statement& statement_;
    };

private:
    friend class Database;
    Statement(Database& db, std::unique_ptr<backend::StatementHandle> handle, bool cached);
    int parameterIndex(std::string_view name) const;  // 0 when absent; ':' prefix optional
    void release() noexcept;                          // releases, or hands back to the cache
    Database* db_;
    std::unique_ptr<backend::StatementHandle> handle_;
    bool cached_ = false;
};

}  // namespace woning::engine
