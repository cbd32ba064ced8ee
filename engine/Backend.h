#pragma once

#include "engine/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the engine needs of a database server or library. The engine (Database, Statement,
// Transaction, the schema cache, the datasets and queries) talks to these two classes only; the
// SQLite and the PostgreSQL backends implement them, and nothing outside a backend sees its
// handles. Statements use the engine's parameter forms (?N, ? and :NAME); a backend that knows
// other forms translates them.
namespace woning::engine::backend {

// The differences of statement text between the backends that the engine's own statements need.
struct Dialect {
    // "a IS b" (SQLite) or "a IS NOT DISTINCT FROM b": true for two NULLs as for two equal values.
    const char* same = " IS ";
    // After an ORDER BY column that may hold NULL: NULL first in ascending order, as SQLite sorts
    // by itself. A NOT NULL column is ordered plainly, so that a server's index on it serves.
    const char* ascending = "";
    const char* descending = " DESC";
    // The expression over a numeric column that is true for a stored value that is no number at
    // all; "%s" stands for the quoted column. Only SQLite stores text in a number column.
    const char* notNumber = "typeof(%s) IN ('text', 'blob')";
    // Unquoted names are folded to lower case by the server, so the engine's quoted names are
    // too: "Woning" and Woning are then one table, as on SQLite.
    bool lowerCaseNames = false;
    bool server = false;
};

class StatementHandle {
public:
    virtual ~StatementHandle() = default;
    // 1-based, as the statement's text numbers them.
    virtual void bind(int index, const Value& value) = 0;
    // The index of a named parameter (name without its ':'), 0 when absent.
    virtual int parameterIndex(std::string_view name) const = 0;
    // Steps once: true while a row is available. A failing step resets the statement.
    virtual bool step() = 0;
    // Starts the statement over and clears its bindings.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual std::string columnName(int column) const = 0;
    // Column as stored: NULL→null, an integer→int64, a floating-point number→double, an exact
    // decimal→Currency, anything else→its text.
    virtual Value column(int column) const = 0;
    // Whether the column holds a BLOB, which column() hands over as its bytes like a text. A
    // server's columns of the suite hold none.
    virtual bool columnIsBlob(int) const { return false; }
    // The text the statement was prepared from (the key of the connection's cache).
    virtual const std::string& text() const = 0;
};

struct ColumnFacts {
    std::string name;
    std::string declaredType;    // as the backend reports it ("TEXT(30)", "REAL", "numeric(19,4)")
    int primaryKeyPosition = 0;  // 1-based position in the primary key, 0 when not part of it
    bool notNull = false;        // declared NOT NULL (or the server's primary key)
};

class Connection {
public:
    virtual ~Connection() = default;

    // Names the database in messages: the file, or the server without any secret.
    virtual std::string describe() const = 0;
    virtual const Dialect& dialect() const = 0;

    virtual void exec(std::string_view sql) = 0;  // statements without parameters
    // persistent: the statement is kept for long and reused (the connection's cache).
    virtual std::unique_ptr<StatementHandle> prepare(std::string_view sql, bool persistent) = 0;
    // The rows the latest command changed; the row key its latest insert gave.
    virtual int changes() const = 0;
    virtual std::int64_t lastInsertRowId() = 0;

    // True where the database cannot be written through this connection at all (opened for
    // reading, or a file the user may not write); a server answers false and refuses by itself.
    virtual bool readOnly() const { return false; }

    // BEGIN that takes the write lock at once where the backend has one.
    virtual void begin() = 0;
    virtual bool inTransaction() const = 0;
    // A server's session setting (name and value as the server reads them) for as long as the
    // connection lives: set now and on every session that replaces a lost one. Only a server has
    // such settings; elsewhere EngineError.
    virtual void keepSessionSetting(const std::string& name, const std::string& value);

    // Schema facts. A number that moves with every change of the schema, by any connection.
    virtual std::int64_t schemaVersion() = 0;
    struct SchemaObject {
        bool table;  // else an index
        std::string name;
    };
    virtual std::vector<SchemaObject> schemaObjects() = 0;
    // The columns of a table (real name) in table order, without the row key column of its own
    // that a server table has (see rowKeyColumn).
    virtual std::vector<ColumnFacts> tableColumns(const std::string& table) = 0;
    // The columns of an index (real name) in key order; throws EngineError for an expression.
    std::vector<std::string> indexColumns(const std::string& index);
    // The column that identifies a row of the table for updates and deletes ("rowid" on SQLite).
    virtual std::string rowKeyColumn(const std::string& table) = 0;

    // The statement indexColumns runs: ?1 is the index, a row per key column in key order, its
    // name or NULL for an expression.
    virtual const char* indexColumnsSql() const = 0;

    // Observers for tests and measurements: the text of every statement started, every row.
    virtual void trace(std::function<void(std::string_view)> statements, std::function<void()> rows) = 0;
    // Statements prepared and not yet released.
    virtual int openStatementCount() const = 0;
};

}  // namespace woning::engine::backend
