#include "engine/PostgresDsn.h"

#include "engine/Text.h"

#include <libpq-fe.h>

#include <algorithm>
#include <string_view>

namespace woning::engine::backend {

namespace {

// Characters that no plain host, port, database or user name holds but that a value swallowing
// more of the string does: "dbname='zurv password=x'" (a quote misplaced), a URI's "user:secret@"
// percent-encoded into the user, a password typed where the port goes.
bool looksLikeConnectionText(std::string_view keyword, std::string_view value) {
    auto holdsAny = [&](std::string_view characters) { return value.find_first_of(characters) != value.npos; };
    if (keyword == "port") return !std::all_of(value.begin(), value.end(), [](char c) { return text::isDigit(c) || c == ','; });
    // A host may be an IPv6 address (colons) or a socket directory (slashes).
    if (keyword == "host") return holdsAny("=@'\" \t\r\n?&");
    return holdsAny("=@:'\" \t\r\n");
}

// The service first: a connection from the service file is known by its name there.
constexpr const char* ShownKeywords[] = {"service", "host", "port", "dbname", "user"};

}  // namespace

const std::string* ParsedDsn::value(const std::string& keyword) const {
    for (const auto& [name, setting] : settings)
        if (name == keyword) return &setting;
    return nullptr;
}

std::optional<ParsedDsn> parseDsn(const std::string& dsn) {
    // libpq's error text repeats the string; it is dropped unread.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(dsn.c_str(), &error);
    if (error) PQfreemem(error);
    if (!options) return std::nullopt;
    ParsedDsn parsed;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        parsed.settings.emplace_back(option->keyword, option->val);
        if (std::string_view(option->keyword) == "password" && *option->val) parsed.holdsPassword = true;
    }
    PQconninfoFree(options);
    for (const std::string keyword : ShownKeywords) {
        const std::string* value = parsed.value(keyword);
        if (!value || value->empty()) continue;
        if (looksLikeConnectionText(keyword, *value)) return std::nullopt;
        parsed.shown += (parsed.shown.empty() ? "" : " ") + keyword + "=" + *value;
    }
    return parsed;
}

std::vector<std::pair<std::string, std::string>> connectionSettings(const ParsedDsn& dsn) {
    auto settings = dsn.settings;
    auto setUnlessGiven = [&](const char* keyword, std::string value) {
        if (!dsn.value(keyword)) settings.emplace_back(keyword, std::move(value));
    };
    setUnlessGiven("connect_timeout", std::to_string(DefaultConnectTimeoutSeconds));
    // A link cut without a reset (a network gone, a server machine frozen) sends nothing back;
    // keepalives notice it on an idle TCP connection within about a minute.
    setUnlessGiven("keepalives", "1");
    setUnlessGiven("keepalives_idle", "30");
    setUnlessGiven("keepalives_interval", "10");
    setUnlessGiven("keepalives_count", "3");
    return settings;
}

std::string dsnWithoutSecrets(const std::string& dsn) {
    const auto parsed = parseDsn(dsn);
    return parsed ? parsed->shown : std::string();
}

std::string describeDsn(const std::string& dsn) {
    const std::string shown = dsnWithoutSecrets(dsn);
    return shown.empty() ? "PostgreSQL-server" : "PostgreSQL-server " + shown;
}

bool dsnHoldsPassword(const std::string& dsn) {
    const auto parsed = parseDsn(dsn);
    return parsed && parsed->holdsPassword;
}

}  // namespace woning::engine::backend
