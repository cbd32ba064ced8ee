// zurv-host client add|set|delete as a preparer runs it, on a SQLite folder and on the server alike.
#include "engine/Database.h"
#include "host/ClientEdit.h"
#include "host/ClientList.h"
#include "host/schema/Schema.h"
#include "qtsupport/ProgramRun.h"
#include "support/Backends.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace woning::host {
namespace {

using engine::Value;
using testing::Backend;
using testing::ProgramOutput;

// Runs the host program against a fresh demo database for each test and checks the result from two
// sides: exit code, output and error text, and the rows read back over the fixture's own
// connection. SetUp settles the place once, so the same cases serve a folder and a server. Input
// the command line cannot carry, and the search, go straight to addClient, changeClient and
// readClients on that connection. The expected IDs rest on the demo ending at client 4, so the
// first client added is 5.
struct ClientCommands : ::testing::TestWithParam<Backend> {
    void SetUp() override {
        WONING_REQUIRE_BACKEND(GetParam());
        ASSERT_TRUE(tmp.isValid());
        if (GetParam() == Backend::Postgres) {
            schema.emplace();
            place = {"--server", QString::fromStdString(schema->dsn())};
        } else {
            // A subfolder that does not exist yet, so init has to make it.
            place = {tmp.path() + "/klanten"};
        }
        // Has to come before db is opened, because init makes the tables that connection reads. A
        // failed ASSERT in SetUp keeps the test body from running.
        const ProgramOutput init = run({"init"}, {"--demo"});
        ASSERT_EQ(init.exitCode, 0) << init.err;
        // place[0] is the folder only on SQLite; on the server it holds "--server", so the DSN
        // comes from schema.
        db = GetParam() == Backend::Postgres
                 ? engine::Database::connect(schema->dsn())
                 : engine::Database::open(std::filesystem::path(place[0].toStdString()) / DatabaseFileName);
    }
    // The command words, the place (DIR or --server DSN), then the rest.
    ProgramOutput run(const QStringList& command, const QStringList& rest = {}) {
        // For example {"client", "set"} with {"5", "--naam", "A"} becomes: client set DIR 5 --naam
        // A.
        return testing::runProgram(QStringLiteral(ZURV_HOST_PATH), command + place + rest);
    }
    // Sums one client's rows over all ClientTables, so 0 means that no table holds any. The table
    // name is joined into the text because SQL cannot bind an identifier; the ID is bound.
    std::int64_t rowsOf(std::int64_t id) {
        std::int64_t rows = 0;
        for (const char* table : ClientTables) {
            auto count = db->prepare(std::string("SELECT COUNT(*) FROM ") + table + " WHERE ID = ?");
            count.bind(1, Value(id));
            // COUNT(*) without GROUP BY gives one row even when nothing matches, so column 0 can
            // be read without testing step.
            count.step();
            rows += std::get<std::int64_t>(count.column(0));
        }
        return rows;
    }
    // One client as text, NULL shown as "-" and a missing row as "(geen)". An empty string would
    // leave nothing between the bars, so "Bakker, P.|-|N" also shows that the partner is NULL and
    // not "".
    std::string client(std::int64_t id) {
        auto read = db->prepare("SELECT CORRESP_NAAM, P_NAAM, FISCAAL_PARTNER FROM Belplichtige WHERE ID = ?");
        read.bind(1, Value(id));
        if (!read.step()) return "(geen)";
        std::string text;
        for (int column = 0; column < 3; ++column) {
            const Value v = read.column(column);
            text += (column ? "|" : "") + (std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "-");
        }
        return text;
    }
    QTemporaryDir tmp;
    std::optional<testing::ServerSchema> schema;
    QStringList place;
    // Declared last and so released first, before the schema and the folder it was opened on.
    std::shared_ptr<engine::Database> db;
};

TEST_P(ClientCommands, AddChangeAndDeleteAClient) {
    const ProgramOutput added =
        run({"client", "add"}, {"--naam", "Vries, A. de", "--partner", "Vries-Bos, B.", "--fiscaal-partner"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The output is the bare new ID and a newline, which lets a caller read it as a number.
    EXPECT_EQ(added.out, "5\n");
    EXPECT_EQ(client(5), "Vries, A. de|Vries-Bos, B.|J");
    const ProgramOutput totals = run({"totals"}, {"5"});
    EXPECT_NE(totals.out.find("Klant 5: Vries, A. de"), std::string::npos) << totals.out << totals.err;

    // set changes only what it is given.
    const struct {
        // The steps build on each other: each starts from the row the previous one left, so their
        // order matters.
        QStringList options;
        const char* after;
    } changes[] = {
        {{"--naam", "Vries, A.C. de"}, "Vries, A.C. de|Vries-Bos, B.|J"},
        {{"--geen-fiscaal-partner"}, "Vries, A.C. de|Vries-Bos, B.|N"},
        {{"--partner", "", "--fiscaal-partner"},
         "Vries, A.C. de|Vries-Bos, B.|N"},  // refused: a fiscal partner needs a name
        {{"--partner", ""}, "Vries, A.C. de|-|N"},
    };
    // The stored row decides, so the refused step must show the same text as the step before it.
    for (const auto& c : changes) {
        run({"client", "set"}, QStringList{"5"} + c.options);
        EXPECT_EQ(client(5), c.after) << c.options.join(' ').toStdString();
    }

    // The demo couple has rows in every table; none is left.
    ASSERT_GT(rowsOf(1), 6);
    const ProgramOutput unconfirmed = run({"client", "delete"}, {"1"});
    EXPECT_EQ(unconfirmed.exitCode, 64);
    EXPECT_NE(unconfirmed.err.find("bevestig met --ja"), std::string::npos) << unconfirmed.err;
    EXPECT_GT(rowsOf(1), 6);
    const ProgramOutput deleted = run({"client", "delete"}, {"1", "--ja"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_NE(deleted.out.find("Jansen, J.P."), std::string::npos) << deleted.out;
    EXPECT_EQ(rowsOf(1), 0);
    EXPECT_GT(rowsOf(3) + rowsOf(2), 0) << "the other clients keep their rows";

    // The highest ID deleted is not handed out again.
    ASSERT_EQ(run({"client", "delete"}, {"5", "--ja"}).exitCode, 0);
    // Client 4 is now the highest left, so numbering from the highest present would give 5 again;
    // 6 shows that used IDs are remembered.
    const ProgramOutput again = run({"client", "add"}, {"--naam", "Nieuw, N."});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "6\n");
}

TEST_P(ClientCommands, RefusesWhatItCannotDo) {
    // Exit code 64 goes with a command line of the wrong shape, 1 with a well-formed one whose
    // value or client is refused. The partner of 31 times U+00E9 takes 62 bytes, yet the message
    // must say 31.
    const struct {
        QStringList command;
        QStringList rest;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"client", "add"}, {}, 64, "add verwacht --naam NAAM"},
        {{"client", "add"}, {"--naam", "A", "--ja"}, 64, "add verwacht --naam NAAM"},
        {{"client", "add"}, {"--naam", " "}, 1, "de naam van de klant is leeg"},
        {{"client", "add"}, {"--naam", "A", "--fiscaal-partner"}, 1, "een fiscaal partner heeft een naam nodig"},
        {{"client", "add"}, {"--naam", "A", "--naam", "B"}, 64, "'--naam' verwacht hier niet"},
        {{"client", "set"}, {"2"}, 64, "set verwacht --naam"},
        {{"client", "set"}, {"twee", "--naam", "A"}, 64, "set verwacht een klant-ID"},
        {{"client", "set"}, {"99", "--naam", "A"}, 1, "klant 99 bestaat niet"},
        {{"client", "delete"}, {"99", "--ja"}, 1, "klant 99 bestaat niet"},
        {{"client", "delete"}, {"2", "--naam", "A", "--ja"}, 64, "delete verwacht alleen"},
        {{"client", "wissen"}, {"2"}, 64, "onbekende opdracht 'wissen'"},
        // The module's name fields hold 30 characters.
        {{"client", "add"},
         {"--naam", QString(31, 'N')},
         1,
         "de naam van de klant is 31 tekens lang, er passen er 30 in"},
        {{"client", "add"}, {"--naam", QString(100'000, 'N')}, 1, "is 100000 tekens lang"},
        {{"client", "set"}, {"2", "--partner", QString(31, QChar(0xE9))}, 1, "de naam van de partner is 31 tekens"},
    };
    for (const auto& c : cases) {
        const ProgramOutput result = run(c.command, c.rest);
        const std::string line = (c.command + c.rest).join(' ').toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << line << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << line << ": " << result.err;
        // Nothing on the output, so a caller expecting an ID there cannot mistake a refusal for
        // one.
        EXPECT_TRUE(result.out.empty()) << line << ": " << result.out;
    }
    EXPECT_EQ(client(2), "Bakker, P.|-|N");
    // 5 is the ID the first successful add would have taken, so its absence shows that no refused
    // add stored a row.
    EXPECT_EQ(client(5), "(geen)");
}

// A name that fits the module's fields is stored as typed, in characters rather than bytes; bytes
// that are no UTF-8 (another program's, or a shell in another encoding) are never stored.
TEST_P(ClientCommands, NamesAreStoredOnlyWhenTheModulesFieldsCanHoldThem) {
    // 29 characters of two bytes and one of three: 58 + 3 = 61 bytes but 30 characters, so a limit
    // counted in bytes would refuse it.
    const QString thirty = QString(29, QChar(0xE9)) + QChar(0x20AC);  // 61 bytes of UTF-8
    const ProgramOutput added = run({"client", "add"}, {"--naam", thirty});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(client(std::stoll(added.out)), thirty.toStdString() + "|-|N");

    // These go to the functions directly because a QString holds UTF-16 and could not pass such
    // bytes on unchanged.
    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"a lone continuation byte", "Jansen \x80"},    {"a cut sequence", "Jansen \xC3"},
        {"an overlong slash", "Jansen \xC0\xAF"},       {"a surrogate", "Jansen \xED\xA0\x80"},
        {"beyond U+10FFFF", "Jansen \xF4\x90\x80\x80"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        try {
            addClient(*db, {c.text, "", false});
            ADD_FAILURE() << "stored";
        } catch (const ClientInputError& e) {
            EXPECT_NE(std::string(e.what()).find("geen geldige UTF-8"), std::string::npos) << e.what();
        }
        // Here the name is valid and only the partner is not, so both fields get checked between
        // the two calls.
        EXPECT_THROW(changeClient(*db, 2, {"Bakker, P.", c.text, false}), ClientInputError);
    }
    EXPECT_EQ(client(2), "Bakker, P.|-|N");
}

// Another desk deletes the client after the command read it and before its write; the write then
// finds nothing (here a trigger makes the write find nothing at that moment), and the command says
// that the client does not exist instead of reporting a change or a delete.
TEST_P(ClientCommands, AClientGoneBeforeTheWriteIsSaidToBeMissing) {
    // In PostgreSQL a BEFORE row trigger that returns NULL skips the row, as RAISE(IGNORE) does in
    // SQLite. The statement succeeds with no rows changed, while a SELECT still finds the client.
    if (GetParam() == Backend::Postgres)
        db->exec(
            "CREATE FUNCTION al_weg() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$;"
            "CREATE TRIGGER al_weg_bij_wijzigen BEFORE UPDATE ON Belplichtige FOR EACH ROW EXECUTE FUNCTION al_weg();"
            "CREATE TRIGGER al_weg_bij_verwijderen BEFORE DELETE ON Belplichtige FOR EACH ROW EXECUTE FUNCTION "
            "al_weg()");
    else
        db->exec(
            "CREATE TRIGGER al_weg_bij_wijzigen BEFORE UPDATE ON Belplichtige BEGIN SELECT RAISE(IGNORE); END;"
            "CREATE TRIGGER al_weg_bij_verwijderen BEFORE DELETE ON Belplichtige BEGIN SELECT RAISE(IGNORE); END");
    const std::int64_t rowsBefore = rowsOf(1);
    const struct {
        QStringList command;
        QStringList rest;
    } cases[] = {
        {{"client", "set"}, {"1", "--naam", "Jansen, K."}},
        {{"client", "delete"}, {"1", "--ja"}},
    };
    for (const auto& c : cases) {
        const ProgramOutput result = run(c.command, c.rest);
        const std::string line = (c.command + c.rest).join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 1) << line << ": " << result.out << result.err;
        EXPECT_NE(result.err.find("klant 1 bestaat niet"), std::string::npos) << line << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << line << ": " << result.out;
    }
    // The triggers guard only Belplichtige, so rows in other tables could still be deleted; an
    // equal count shows that they were kept.
    EXPECT_EQ(rowsOf(1), rowsBefore) << "a delete that did not remove the client removes none of its rows";
}

// The window's search as the list reads it, on either backend's SQL.
TEST_P(ClientCommands, TheSearchFindsByNameOrIdWithWildcardsAsPlainCharacters) {
    // Becomes client 5, the only one "%" may find; read as a wildcard it would find all five.
    ASSERT_EQ(run({"client", "add"}, {"--naam", "100% Zeker_BV"}).exitCode, 0);
    const struct {
        const char* search;
        std::vector<std::int64_t> ids;
    } cases[] = {{"JANSEN", {1}}, {"mulder", {4}}, {"5", {5}}, {"%", {5}}, {"_b", {5}}, {"0% z", {5}}, {"x%", {}}};
    for (const auto& c : cases) {
        std::vector<std::int64_t> ids;
        // Starts after ID 0 and takes at most 100 rows, enough for all five clients in one page.
        // The vectors are compared in order.
        for (const ClientRow& row : readClients(*db, 0, 100, c.search)) ids.push_back(row.id);
        EXPECT_EQ(ids, c.ids) << c.search;
    }
}

WONING_ON_BOTH_BACKENDS(ClientCommands);

}  // namespace
}  // namespace woning::host
