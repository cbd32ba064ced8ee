#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace woning::testing {

// The engine's two backends; suites that hold for both run once per backend from one source.
enum class Backend { Sqlite, Postgres };

// "Sqlite" / "Postgres", the suffix of a parameterised test's name.
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// The socket directory of the test server: WONING_PG_DIR, or the cluster CTest starts for the
// whole run (its folder compiled in) while it runs, else one started for this process on first
// use and stopped at its exit. nullopt when the
// PostgreSQL server binaries are not installed.
std::optional<std::string> serverDirectory();

// Why a server test cannot run here; empty when it can.
std::string serverUnavailableReason();

// A cluster of one test's own (started in a temporary directory, stopped at the end), for a test
// that stops the server under a running session and starts it again.
class PrivateCluster {
public:
    PrivateCluster();
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    bool running() const;
    const std::string& directory() const { return dir_; }
    std::string dsn() const;
    // Stops the server, keeping its data; resume starts it again on the same data.
    void pause();
    void resume();
    // Stops the server's processes where they stand (SIGSTOP) and lets them go on: a server that
    // no longer answers, as behind a network cut, with its sessions still open.
    void freeze();
    void thaw();

private:
    std::string dir_;
};

// A schema of its own on the test server for one test (dropped again at the end), and the
// connection string that reaches it: its search_path names that schema only. No password: the
// test cluster trusts its own socket.
class ServerSchema {
public:
    ServerSchema();
    ~ServerSchema();
    ServerSchema(const ServerSchema&) = delete;
    ServerSchema& operator=(const ServerSchema&) = delete;

    const std::string& dsn() const { return dsn_; }
    const std::string& name() const { return name_; }
    // The connection string of the server's own database, without the schema.
    static std::string serverDsn();

private:
    std::string name_;
    std::string dsn_;
};

}  // namespace woning::testing

// Skips the test (from SetUp or the test body) when it needs the server and none can run here.
#define WONING_REQUIRE_BACKEND(backend)                                              \
    do {                                                                             \
        if ((backend) == ::woning::testing::Backend::Postgres) {                     \
            const std::string reason = ::woning::testing::serverUnavailableReason(); \
            if (!reason.empty()) GTEST_SKIP() << reason;                             \
        }                                                                            \
    } while (false)

// The backends a parameterised suite runs on.
#define WONING_ON_BOTH_BACKENDS(suite)                                                                                \
    INSTANTIATE_TEST_SUITE_P(                                                                                         \
        Backends, suite, ::testing::Values(::woning::testing::Backend::Sqlite, ::woning::testing::Backend::Postgres), \
        ::woning::testing::backendName)
