// What a user reads when the server refuses: each reason in a sentence of its own, with the kind
// the host acts on (busy: another desk holds the rows, and recalc leaves that client out; the
// others stop a run or a call).
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/PostgresFailure.h"
#include "engine/Statement.h"
#include "support/EngineTables.h"
#include "support/TempAlias.h"

#include <gtest/gtest.h>

#include <string>

namespace woning::engine::backend {
namespace {

using testing::Backend;
using testing::ServerSchema;
using testing::TempAlias;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ServerFailuresTest, EachSqlStateHasItsSentenceAndKind) {
    const std::string server = "PostgreSQL-server host=db dbname=zurv";
    const struct {
        const char* state;
        int code;
        std::string sentence;
    } cases[] = {
        {"40001", BusyCode, "een andere gebruiker wijzigde tegelijk dezelfde gegevens"},
        {"40P01", BusyCode, "een andere gebruiker wijzigde tegelijk dezelfde gegevens"},
        {"55P03", BusyCode, "een andere gebruiker of een ander programma is met dezelfde gegevens bezig"},
        // A slow statement, not another desk's lock: recalc must not list its client as held.
        {"57014", InterruptCode, "na 13 seconden afgebroken omdat die te lang duurde"},
        {"53300", CantOpenCode, "neemt geen verbindingen meer aan"},
        {"3D000", CantOpenCode, "de database van PostgreSQL-server host=db dbname=zurv bestaat niet; controleer dbname"},
        {"42501", AuthCode, "niet het recht hiervoor"},
        {"28P01", AuthCode, "aanmelden bij PostgreSQL-server host=db dbname=zurv is geweigerd"},
        {"28000", AuthCode, "aanmelden bij PostgreSQL-server host=db dbname=zurv is geweigerd"},
        {"57P01", IoErrorCode, "wordt afgesloten"},
        {"57P03", CantOpenCode, "start op of wordt afgesloten"},
        {"53100", FullCode, "de schijf van"},
        {"53200", FullCode, "geen geheugen meer vrij"},
        {"25006", ReadOnlyCode, "staat alleen lezen toe"},
        {"08006", IoErrorCode, "De verbinding met PostgreSQL-server host=db dbname=zurv is verbroken"},
        // No sentence of its own: the server's text on one line, with its code, and no kind, so
        // that it is the failure of the row's data it is.
        {"23505", 0, "ERROR:  dubbele sleutel; DETAIL:  Key (id)=(1) already exists. [23505]"},
        {"", 0, "ERROR:  dubbele sleutel; DETAIL:  Key (id)=(1) already exists."},
    };
    for (const auto& c : cases) {
        const ServerFailure failure =
            serverFailure(c.state, server, "ERROR:  dubbele sleutel\nDETAIL:  Key (id)=(1) already exists.\n", 13);
        EXPECT_EQ(failure.code, c.code) << c.state;
        EXPECT_TRUE(holds(failure.text, c.sentence)) << c.state << ": " << failure.text;
    }
}

TEST(ServerFailuresTest, AConnectRefusedForAReasonOfTheServerSaysWhich) {
    const std::string server = "PostgreSQL-server host=db";
    const std::string unreachable = "de server is niet bereikbaar of weigert de verbinding";
    const struct {
        const char* name;
        ConnectRefusal refusal;
        const char* sentence;
    } cases[] = {
        {"nothing said", {}, "de server is niet bereikbaar of weigert de verbinding"},
        {"full", {.sqlState = "53300"}, "de server neemt geen verbindingen meer aan, het maximum is bereikt"},
        {"no database", {.sqlState = "3D000"}, "de database bestaat niet op de server; controleer dbname"},
        {"starting", {.sqlState = "57P03"}, "de server start op of wordt afgesloten"},
        {"no such user", {.sqlState = "28000"}, "de server weigert de aanmelding; controleer user"},
        {"password wanted", {.sqlState = "28P01", .neededPassword = true},
         "de server vraagt een wachtwoord; zet het in het wachtwoordbestand"},
        {"password refused", {.sqlState = "28P01", .usedPassword = true}, "het wachtwoord is geweigerd"},
        // The file holds the password but libpq passed over it: saying that none is there would
        // send the user looking in the wrong place.
        {"password file open to others",
         {.sqlState = "28P01", .neededPassword = true, .ignoredPasswordFile = "/home/desk1/.pgpass"},
         "het wachtwoordbestand /home/desk1/.pgpass wordt niet gebruikt omdat ook anderen het kunnen lezen; maak "
         "het alleen voor uzelf leesbaar (chmod 600 /home/desk1/.pgpass)"},
    };
    for (const auto& c : cases) {
        const std::string text = connectRefusedText(server, c.refusal);
        EXPECT_EQ(text.rfind("Geen verbinding met " + server + ": ", 0), 0u) << c.name << ": " << text;
        EXPECT_TRUE(holds(text, c.sentence)) << c.name << ": " << text;
        if (std::string(c.name) != "nothing said") EXPECT_FALSE(holds(text, unreachable)) << c.name;
    }
}

TEST(ServerFailuresTest, TheServersReasonIsReadFromLibpqsMessage) {
    const struct {
        const char* message;
        const char* state;
    } cases[] = {
        {"connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  53300\n", "53300"},
        {"connection to server at \"db\" (10.0.0.1), port 5432 failed: FATAL:  3D000\n", "3D000"},
        // Two hosts tried: the last one's reason ended it.
        {"connection to server at \"a\" failed: FATAL:  57P03\nconnection to server at \"b\" failed: FATAL:  "
         "28000\n",
         "28000"},
        {"connection to server at \"db\" (10.0.0.1), port 5432 failed: Connection refused\n\tIs the server "
         "running on that host and accepting TCP/IP connections?\n",
         ""},
        {"could not translate host name \"db\" to address: Name or service not known\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(connectFailureState(c.message), c.state) << c.message;
}

// The refusals as a real server gives them, in whatever language it writes.
TEST(ServerFailuresTest, AServerRefusingTheConnectionIsNamedForItsReason) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    const ServerSchema schema;
    const std::string role = schema.name() + "_vol";
    auto admin = Database::connect(ServerSchema::serverDsn());
    admin->exec("CREATE ROLE " + role + " LOGIN CONNECTION LIMIT 0");
    const struct {
        const char* name;
        std::string dsn;
        const char* sentence;
    } cases[] = {
        {"full for the role", ServerSchema::serverDsn() + " user=" + role, "neemt geen verbindingen meer aan"},
        {"no such database", ServerSchema::serverDsn() + " dbname=" + schema.name() + "_geen",
         "de database bestaat niet op de server"},
        {"no such user", ServerSchema::serverDsn() + " user=" + schema.name() + "_niemand",
         "de server weigert de aanmelding"},
    };
    for (const auto& c : cases) {
        try {
            Database::connect(c.dsn);
            ADD_FAILURE() << c.name << ": connected";
        } catch (const EngineError& e) {
            EXPECT_TRUE(holds(e.what(), c.sentence)) << c.name << ": " << e.what();
            EXPECT_FALSE(holds(e.what(), "niet bereikbaar")) << c.name << ": " << e.what();
            EXPECT_EQ(e.sqliteCode(), CantOpenCode) << c.name;
        }
    }
    admin->exec("DROP ROLE " + role);
}

std::string backendPid(Database& db) {
    return std::to_string(std::get<std::int64_t>(testing::sqlValue(db, "SELECT CAST(pg_backend_pid() AS bigint)")));
}

// An administrator ends this program's session (pg_terminate_backend), between statements or in
// the middle of one, with and without a transaction open: the server is up, so the program says
// the session was ended rather than that the server is going down, and goes on on a new session.
TEST(ServerFailuresTest, ASessionTheServerEndedIsSaidSoAndMadeAnew) {
    WONING_REQUIRE_BACKEND(Backend::Postgres);
    TempAlias alias(Backend::Postgres);
    auto db = alias.database();
    db->exec("CREATE TABLE rijen (rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, n integer)");
    auto other = alias.otherProgram();
    const auto endedElsewhere = [&] {
        // Waits until the session's process has gone, so that nothing depends on timing.
        other->exec("SELECT pg_terminate_backend(" + backendPid(*db) + ", 30000)");
    };
    const struct {
        const char* name;
        bool inTransaction;
        bool duringStatement;
    } cases[] = {
        {"idle", false, false},
        {"idle in a transaction", true, false},
        {"during a statement", false, true},
        {"during a statement of a transaction", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec("DELETE FROM rijen");
        if (c.inTransaction) {
            db->exec("BEGIN");
            db->exec("INSERT INTO rijen (n) VALUES (1)");
        }
        if (!c.duringStatement) endedElsewhere();
        const bool failureExpected = c.inTransaction || c.duringStatement;
        try {
            if (c.duringStatement)
                db->exec("SELECT pg_terminate_backend(pg_backend_pid())");
            else
                db->exec("INSERT INTO rijen (n) VALUES (2)");
            EXPECT_FALSE(failureExpected) << "the statement went on as if the session had not ended";
        } catch (const EngineError& e) {
            EXPECT_TRUE(failureExpected) << e.what();
            EXPECT_TRUE(holds(e.what(), "heeft de sessie van dit programma beëindigd en er is opnieuw verbinding "
                                        "gemaakt"))
                << e.what();
            EXPECT_FALSE(holds(e.what(), "beheerder")) << e.what();
            EXPECT_EQ(holds(e.what(), "wat nog niet was vastgelegd is niet opgeslagen"), c.inTransaction) << e.what();
        }
        if (c.inTransaction) {
            EXPECT_THROW(db->exec("INSERT INTO rijen (n) VALUES (3)"), EngineError)
                << "nothing runs on the new session as if the lost transaction went on";
            db->exec("ROLLBACK");
        }
        db->exec("INSERT INTO rijen (n) VALUES (4)");
        EXPECT_EQ(testing::sqlCount(*db, "SELECT CAST(sum(n) AS bigint) FROM rijen"),
                  c.inTransaction || c.duringStatement ? 4 : 6)
            << "the new session works, and what the ended transaction held is gone";
    }
}

}  // namespace
}  // namespace woning::engine::backend
