#pragma once

#include <stdexcept>
#include <string>

namespace woning::engine {

// The module's own error: a message only. Every record rule refuses a value with one of these.
class ModuleError : public std::runtime_error {
public:
    explicit ModuleError(const std::string& message) : std::runtime_error(message) {}
};

// A failure of the table engine: a lock, I/O, a constraint, a missing alias, file or table.
// Carries SQLite's result code (0 when the failure is the engine's own; a server's failure gets
// the code of its kind: a lost connection SQLITE_IOERR, a lock wait SQLITE_BUSY, its SQLSTATE in
// the text) and the backend's text in what().
class EngineError : public ModuleError {
public:
    EngineError(const std::string& message, int sqliteCode = 0) : ModuleError(message), sqliteCode_(sqliteCode) {}
    int sqliteCode() const { return sqliteCode_; }

private:
    int sqliteCode_;
};

// A stored value that breaks the storage contract (text where a number or amount belongs, a date
// not in the form YYYY-MM-DD, an amount beyond the engine's range). The message names the value,
// the table, the column and the client; no figure may be formed from such a value.
class StoredValueError : public EngineError {
public:
    explicit StoredValueError(const std::string& message) : EngineError(message) {}
};

// A post or delete refused because another connection changed or deleted the row since it was
// read; after a post the dataset stays in edit with what the user typed. removed: the row is gone.
class RowChangedError : public EngineError {
public:
    RowChangedError(const std::string& message, bool removed) : EngineError(message), removed_(removed) {}
    bool removed() const { return removed_; }

private:
    bool removed_;
};

// A text or number that cannot become a value of the field's kind ("'12a' is geen geldige waarde").
class ConversionError : public ModuleError {
public:
    explicit ConversionError(const std::string& message) : ModuleError(message) {}
};

// Typed text that does not complete the field's edit mask.
class InputMaskError : public ModuleError {
public:
    explicit InputMaskError(const std::string& message) : ModuleError(message) {}
};

// Ends the current operation without a message; the window's error handling passes over it.
class SilentStop : public std::exception {
public:
    const char* what() const noexcept override { return "Bewerking afgebroken"; }
};

}  // namespace woning::engine
