#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace woning::engine::backend {

// A libpq connection string as the module reads it. libpq's own texts about a string repeat it
// (a URI with its password included), so nothing of the string reaches a message but the parsed
// host, port, dbname and user, and a string that cannot be read is refused without its text.
struct ParsedDsn {
    // Every keyword the string sets, in libpq's order, with its value.
    std::vector<std::pair<std::string, std::string>> settings;
    bool holdsPassword = false;
    // service, host, port, dbname and user as messages show them ("service=kantoor host=db ...").
    std::string shown;
    const std::string* value(const std::string& keyword) const;
};

// nullopt for a string libpq cannot parse, and for one whose host, port, dbname or user holds
// connection text of its own (a misquoted "dbname='zurv password=...'", a URI inside a value):
// showing such a value could show a password.
std::optional<ParsedDsn> parseDsn(const std::string& dsn);

// What the module connects with: the string's settings, and where it sets none a bounded connect
// and TCP keepalives, so that a server that stops answering is noticed.
std::vector<std::pair<std::string, std::string>> connectionSettings(const ParsedDsn& dsn);
inline constexpr int DefaultConnectTimeoutSeconds = 5;

// The connection string as messages show it: service, host, port, dbname and user, nothing else (empty
// for a string that cannot be read); with "PostgreSQL-server " before it for describeDsn.
std::string dsnWithoutSecrets(const std::string& dsn);
std::string describeDsn(const std::string& dsn);
// Whether the string sets a password.
bool dsnHoldsPassword(const std::string& dsn);

}  // namespace woning::engine::backend
