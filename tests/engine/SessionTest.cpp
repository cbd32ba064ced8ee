#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "support/TempAlias.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace woning::engine {
namespace {

using testing::TempAlias;

std::string pragmaText(Database& db, const char* pragma) {
    Statement st = db.prepare(std::string("PRAGMA ") + pragma);
    EXPECT_TRUE(st.step());
    Value v = st.column(0);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    return "";
}

TEST(SessionTest, AliasResolvesToTheDirectoryOfTheAliasesFile) {
    TempAlias alias;
    auto dir = Session::instance().aliasDirectory("zurv13");  // sections compare without case
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(*dir, alias.dir());
    EXPECT_FALSE(Session::instance().aliasDirectory("ZURV99").has_value());
}

// A host may point the alias elsewhere while the module is loaded (same length, so the file's
// size stays): the next look-up sees it; so does a file with a byte-order mark and CRLF lines.
TEST(SessionTest, EveryLookUpSeesTheAliasesFileAsItIsNow) {
    TempAlias alias;
    TempAlias elsewhere;  // another directory of the same name length
    setenv("ZURV_ALIASES", alias.aliasesFile().c_str(), 1);
    EXPECT_EQ(Session::instance().aliasDirectory("ZURV13"), alias.dir());
    std::ofstream(alias.aliasesFile()) << "[ZURV13]\nPATH=" << elsewhere.dir().string() << "\n";
    EXPECT_EQ(Session::instance().aliasDirectory("ZURV13"), elsewhere.dir());
    std::ofstream(alias.aliasesFile()) << "\xEF\xBB\xBF; comment\r\n[Other]\r\nPATH=x\r\n[ zurv13 ]\r\npath = \""
                                       << alias.dir().string() << "\"\r\n";
    EXPECT_EQ(Session::instance().aliasDirectory("ZURV13"), alias.dir());
}

// The tables of one call are open together. A host that points the alias elsewhere meanwhile
// moves the tables opened once they are all closed, not one opened beside them, which would put
// one client's rows on two databases; the look-up itself sees the move at once.
TEST(SessionTest, TablesOpenTogetherStayOnOneDatabaseWhileTheAliasMoves) {
    TempAlias alias;
    TempAlias elsewhere;  // another directory of the same name length
    setenv("ZURV_ALIASES", alias.aliasesFile().c_str(), 1);
    alias.otherProgram()->exec("CREATE TABLE Woning (ID INTEGER); INSERT INTO Woning VALUES (1)");
    elsewhere.otherProgram()->exec("CREATE TABLE Woning (ID INTEGER); INSERT INTO Woning VALUES (2)");
    auto openedId = [](Dataset& ds) {
        ds.setAlias("ZURV13");
        ds.setTableName("Woning");
        ds.open();
        return ds.fieldByName("ID").asInteger();
    };
    Dataset first("Tbl_First"), second("Tbl_Second"), third("Tbl_Third");
    EXPECT_EQ(openedId(first), 1);
    std::ofstream(alias.aliasesFile()) << "[ZURV13]\nPATH=" << elsewhere.dir().string() << "\n";
    EXPECT_EQ(openedId(second), 1);
    EXPECT_EQ(Session::instance().aliasDirectory("ZURV13"), elsewhere.dir());
    first.close();
    EXPECT_EQ(openedId(first), 1);  // the second table is still open
    first.close();
    second.close();
    EXPECT_EQ(openedId(third), 2);
}

// A directory name cannot hold a NUL byte. A PATH that does would be cut at it by every system
// call, and its first part may well name another alias's directory with its own database: such
// an alias names no directory at all.
TEST(SessionTest, APathWithANulByteNamesNoDirectory) {
    TempAlias alias;
    TempAlias elsewhere;
    setenv("ZURV_ALIASES", alias.aliasesFile().c_str(), 1);
    const std::string cut[] = {elsewhere.dir().string() + std::string(1, '\0') + "/sub",
                               std::string(1, '\0') + alias.dir().string(),
                               elsewhere.dir().string() + std::string(1, '\0')};
    for (const std::string& path : cut) {
        std::ofstream(alias.aliasesFile(), std::ios::binary) << "[ZURV13]\nPATH=" << path << "\n";
        EXPECT_FALSE(Session::instance().aliasDirectory("ZURV13").has_value()) << path.size();
        EXPECT_THROW(Session::instance().database("ZURV13"), EngineError) << path.size();
    }
}

TEST(SessionTest, AliasesFileFallsBackToTheUserConfigFolder) {
    TempAlias alias;
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("ZURV_ALIASES");
    setenv("XDG_CONFIG_HOME", alias.dir().c_str(), 1);
    EXPECT_EQ(Session::aliasesFile(), alias.dir() / "zurv" / "aliases.ini");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", alias.dir().c_str(), 1);
    EXPECT_EQ(Session::aliasesFile(), alias.dir() / ".config" / "zurv" / "aliases.ini");
    setenv("HOME", home.c_str(), 1);
}

TEST(SessionTest, OneConnectionPerAliasInWalWithFullSync) {
    TempAlias alias;
    auto first = Session::instance().database("ZURV13");
    auto second = Session::instance().database("ZURV13");
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(pragmaText(*first, "journal_mode"), "wal");
    EXPECT_EQ(pragmaText(*first, "synchronous"), "2");  // FULL
    EXPECT_EQ(pragmaText(*first, "busy_timeout"), std::to_string(Session::BusyTimeoutMs));
    Session::instance().reset();
    EXPECT_NE(Session::instance().database("ZURV13").get(), first.get());
}

TEST(SessionTest, TableNamesMatchWithoutCaseAndExtension) {
    TempAlias alias;
    alias.exec("CREATE TABLE WoningAftr (ID INTEGER)");
    auto db = alias.database();
    for (const char* name : {"WoningAftr.db", "Woningaftr", "WONINGAFTR", "woningaftr.DB"})
        EXPECT_EQ(db->resolveTable(name), "WoningAftr") << name;
    EXPECT_FALSE(db->findTable("Woning").has_value());
}

// Names come into statements quoted, a double quote inside doubled: wherever it stands.
TEST(SessionTest, NamesWithDoubleQuotesAreReadAndWritten) {
    TempAlias alias;
    alias.exec("CREATE TABLE \"Wo\"\"ning\" (\"\"\"ID\" INTEGER, \"OMS\"\"\" TEXT, \"A\"\"\"\"B\" TEXT);"
               "INSERT INTO \"Wo\"\"ning\" VALUES (1, 'x', 'y')");
    Dataset ds("Tbl_Quoted");
    ds.setAlias("ZURV13");
    ds.setTableName("Wo\"ning");
    ds.open();
    ASSERT_EQ(ds.fields().size(), 3u);
    EXPECT_EQ(ds.fieldByName("\"ID").asInteger(), 1);
    EXPECT_EQ(ds.fieldByName("OMS\"").asText(), "x");
    EXPECT_EQ(ds.fieldByName("A\"\"B").asText(), "y");
    ds.edit();
    ds.fieldByName("A\"\"B").setText("z");
    ds.post();
    auto other = alias.otherProgram();
    Statement st = other->prepare("SELECT \"A\"\"\"\"B\" FROM \"Wo\"\"ning\"");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column(0), Value(std::string("z")));
}

// Every way of pointing at something that is not there ends in an EngineError naming the thing.
TEST(SessionTest, MissingAliasFileOrTableIsAnEngineErrorNamingIt) {
    struct Case {
        const char* what;
        std::function<void(TempAlias&, Dataset&)> arrange;
        const char* expectedInMessage;
    };
    const Case cases[] = {
        {"unknown alias", [](TempAlias&, Dataset& ds) { ds.setAlias("ZURV99"); }, "ZURV99"},
        {"missing database file",
         [](TempAlias& a, Dataset&) {
             Session::instance().reset();
             std::filesystem::remove(a.databaseFile());
         },
         "zurv.sqlite"},
        {"missing table", [](TempAlias&, Dataset& ds) { ds.setTableName("Woningalg"); }, "Woningalg"},
        {"alias without PATH", [](TempAlias& a, Dataset&) { std::ofstream(a.aliasesFile()) << "[ZURV13]\nOTHER=x\n"; },
         "ZURV13"},
    };
    for (const auto& c : cases) {
        TempAlias alias;
        alias.exec("CREATE TABLE Woning (ID INTEGER)");
        Dataset ds("Tbl_Test");
        ds.setAlias("ZURV13");
        ds.setTableName("Woning");
        c.arrange(alias, ds);
        try {
            ds.open();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expectedInMessage), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(ds.isOpen()) << c.what;
    }
}

TEST(SessionTest, SqlErrorsCarrySqliteCodeAndText) {
    TempAlias alias;
    auto db = alias.database();
    try {
        db->prepare("SELECT * FROM nowhere");
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_NE(e.sqliteCode(), 0);
        EXPECT_NE(std::string(e.what()).find("no such table: nowhere"), std::string::npos) << e.what();
    }
}

TEST(SessionTest, TransactionRollsBackUnlessCommittedAndRefusesNesting) {
    TempAlias alias;
    alias.exec("CREATE TABLE T (A INTEGER)");
    auto db = alias.database();
    {
        Transaction t(*db);
        db->exec("INSERT INTO T VALUES (1)");
        EXPECT_THROW(Transaction nested(*db), EngineError);
    }
    {
        Transaction t(*db);
        db->exec("INSERT INTO T VALUES (2)");
        t.commit();
    }
    Statement st = db->prepare("SELECT group_concat(A) FROM T");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(std::get<std::string>(st.column(0)), "2");
}

TEST(SessionTest, StatementBindsByNameWithoutCaseInStorageForms) {
    TempAlias alias;
    alias.exec("CREATE TABLE T (I INTEGER, M REAL, S TEXT, D TEXT, N REAL)");
    auto db = alias.database();
    Statement ins = db->prepare("INSERT INTO T VALUES (:I, :M, :S, :D, :N)");
    ins.bind("i", Value(std::int64_t{7}));
    ins.bind(":m", Value(Currency::fromRaw(12345)));
    ins.bind("S", Value(std::string("tekst")));
    ins.bind("d", Value(Date::fromYmd(2013, 12, 31)));
    ins.bind("n", Value());
    EXPECT_FALSE(ins.step());
    EXPECT_THROW(ins.bind("absent", Value()), EngineError);

    Statement sel = db->prepare("SELECT typeof(I), I, typeof(M), M, S, D, typeof(N) FROM T");
    ASSERT_TRUE(sel.step());
    EXPECT_EQ(std::get<std::string>(sel.column(0)), "integer");
    EXPECT_EQ(std::get<std::int64_t>(sel.column(1)), 7);
    EXPECT_EQ(std::get<std::string>(sel.column(2)), "real");
    EXPECT_DOUBLE_EQ(std::get<double>(sel.column(3)), 1.2345);
    EXPECT_EQ(std::get<std::string>(sel.column(4)), "tekst");
    EXPECT_EQ(std::get<std::string>(sel.column(5)), "2013-12-31");
    EXPECT_EQ(std::get<std::string>(sel.column(6)), "null");
}

}  // namespace
}  // namespace woning::engine
