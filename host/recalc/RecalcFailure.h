#pragma once

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace woning::host {

// Why one client could not be recalculated, as the command prints it: "klant 7 bestaat niet",
// "klant 7: B_Totalen: <the engine's text>".
class ClientFailure : public std::runtime_error {
public:
    explicit ClientFailure(const std::string& reason) : std::runtime_error(reason) {}
};

// Whom a failure during a recalculation is about. Client: that client's own data (a stored value
// the field cannot read, a reversed period, a refused row, a client that does not exist); the
// run rolls that client back, lists it and goes on. Run: the database as a whole (read-only,
// locked past the busy timeout, disk full, I/O, a damaged file, out of memory) or an error of
// unknown kind; every next client would fail the same way, so the run stops at once.
enum class FailureScope { Client, Run };

// The one place where a failure's scope is decided: the engine's errors by SQLite's primary
// result code (an error without one, the engine's own, is about the data it was reading), the
// module's rule and conversion errors as a client's, anything else as the run's.
FailureScope failureScope(const std::exception& error);

// "database /x/zurv.sqlite is alleen-lezen: attempt to write a readonly database": what a
// failure of the run says, in Dutch with SQLite's own text after it. The file is named once,
// also when the error's text already names it.
std::string runFailureText(const std::filesystem::path& file, const std::exception& error);

}  // namespace woning::host
