// Aliases that name a server: what the look-up reports, and that a connection string's secrets
// are never shown nor used from an alias.
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresBackend.h"
#include "engine/Session.h"
#include "support/MalformedDsns.h"
#include "support/TempAlias.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace woning::engine {
namespace {

using testing::TempAlias;

// Rewrites the aliases file with a single section, then resets the session so that the next
// look-up does not reuse an earlier connection. The stream is a temporary, closed at the end of
// its statement, so the text is in the file before the reset.
void writeAlias(const TempAlias& alias, const std::string& body) {
    std::ofstream(alias.aliasesFile()) << "[" << TempAlias::Alias << "]\n" << body;
    Session::instance().reset();
}

TEST(ServerAliasTest, TheLookUpReportsTheDirectoryOrTheServerWithoutSecrets) {
    TempAlias alias;
    // An empty reported means the look-up must give no answer. That holds for a server without DSN
    // even though a PATH stands beside it: the PATH is not taken as a fallback. The driver name
    // matches without case, and both sslmode and password are left out of the reported text.
    const struct {
        const char* name;
        std::string body;
        std::optional<std::string> reported;
        bool server;
    } cases[] = {
        {"no driver", "PATH=" + alias.dir().string() + "\n", alias.dir().string(), false},
        {"sqlite", "DRIVER=sqlite\nPATH=" + alias.dir().string() + "\n", alias.dir().string(), false},
        {"server", "DRIVER=PostgreSQL\nDSN=host=db.kantoor.lan port=5433 dbname=zurv user=desk1 sslmode=require\n",
         "PostgreSQL-server host=db.kantoor.lan port=5433 dbname=zurv user=desk1", true},
        {"server with a password", "DRIVER=postgresql\nDSN=host=db dbname=zurv user=desk1 password=geheim\n",
         "PostgreSQL-server host=db dbname=zurv user=desk1", true},
        {"server without DSN", "DRIVER=postgresql\nPATH=" + alias.dir().string() + "\n", std::nullopt, false},
        {"unknown driver", "DRIVER=paradox\nPATH=" + alias.dir().string() + "\n", std::nullopt, false},
    };
    for (const auto& c : cases) {
        writeAlias(alias, c.body);
        const auto reported = Session::instance().aliasDirectory(TempAlias::Alias);
        EXPECT_EQ(reported ? std::optional<std::string>(reported->string()) : std::nullopt, c.reported) << c.name;
        const auto target = Session::instance().aliasTarget(TempAlias::Alias);
        // A missing target compares as false, the same as a target that is a directory.
        EXPECT_EQ(target && target->server, c.server) << c.name;
    }
}

TEST(ServerAliasTest, AConnectionStringWithAPasswordIsRefusedWithoutShowingIt) {
    TempAlias alias;
    writeAlias(alias, "DRIVER=postgresql\nDSN=host=/nonexistent dbname=zurv user=desk1 password=geheim\n");
    try {
        // Connecting to this host would fail in any case; the mention of ~/.pgpass in the message
        // is what tells a refusal from a failed connection.
        Session::instance().database(TempAlias::Alias);
        FAIL() << "a password in the alias was used";
    } catch (const EngineError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.find("geheim"), std::string::npos) << message;
        EXPECT_NE(message.find("~/.pgpass"), std::string::npos) << message;
    }
    // A quoted value with a space in it still counts as a password; a user name alone does not.
    EXPECT_TRUE(backend::dsnHoldsPassword("host=db password='x y'"));
    EXPECT_FALSE(backend::dsnHoldsPassword("host=db user=desk1"));
}

// The window shows what the alias look-up reports and the cause of a failed open ("Fout: Tabellen
// openen"); libpq's own text about a string it cannot read would repeat the password.
TEST(ServerAliasTest, AMalformedConnectionStringIsRefusedAndItsPasswordNeverShown) {
    TempAlias alias;
    for (const auto& malformed : testing::MalformedDsns) {
        writeAlias(alias, std::string("DRIVER=postgresql\nDSN=") + malformed.dsn + "\n");
        const auto reported = Session::instance().aliasDirectory(TempAlias::Alias);
        // No report at all passes too, since both sides are then npos; a report that is given must
        // not contain the password.
        EXPECT_EQ(reported ? reported->string().find(testing::DsnPassword) : std::string::npos, std::string::npos)
            << malformed.name;
        try {
            Session::instance().database(TempAlias::Alias);
            // FAIL would return from the test here and leave the remaining strings untried.
            ADD_FAILURE() << malformed.name << ": connected";
        } catch (const EngineError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.find(testing::DsnPassword), std::string::npos) << malformed.name << ": " << message;
            EXPECT_NE(message.find("verbindingsgegevens"), std::string::npos) << malformed.name << ": " << message;
        }
    }
}

TEST(ServerAliasTest, AServerThatCannotBeReachedIsAnEngineErrorNamingIt) {
    TempAlias alias;
    // libpq reads a host that starts with a slash as the directory of a Unix socket. No server
    // listens in the alias's own directory, so the attempt fails locally, without a network or a
    // name look-up.
    writeAlias(alias, "DRIVER=postgresql\nDSN=host=" + alias.dir().string() + " dbname=zurv user=desk1\n");
    try {
        Session::instance().database(TempAlias::Alias);
        FAIL() << "connected to a server that is not there";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("Geen verbinding met PostgreSQL-server host=" + alias.dir().string()),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace woning::engine
