#pragma once

// Connection strings that hold a password and that libpq cannot read, or that it reads into a
// host, port, database or user holding the password: none of it may reach a message. Each has
// the password "TopSecret3".
namespace woning::testing {

inline constexpr const char* DsnPassword = "TopSecret3";

struct MalformedDsn {
    const char* name;
    const char* dsn;
};

inline constexpr MalformedDsn MalformedDsns[] = {
    {"URI with an unclosed IPv6 bracket", "postgresql://beheer:TopSecret3@[::1/zurv"},
    {"unclosed quote", "host=db user=beheer password='TopSecret3"},
    {"misspelt keyword", "host=db user=beheer passwort=TopSecret3"},
    {"misplaced quote swallowing the password", "host=db dbname='zurv password=TopSecret3' user=beheer"},
    {"password where the port goes", "postgresql://beheer@db:TopSecret3/zurv"},
    {"colon of user:password percent-encoded", "postgresql://beheer%3ATopSecret3@db/zurv"},
    {"URI password and a bad option", "postgresql://beheer:TopSecret3@db/zurv?sslmode=nooit"},
    {"query password and a bad timeout", "postgresql://db/zurv?password=TopSecret3&connect_timeout=x"},
    {"keyword password and a bad port", "host=db port=x54 password=TopSecret3"},
    {"a whole URI as the database", "dbname=postgresql://beheer:TopSecret3@db/zurv"},
};

}  // namespace woning::testing
