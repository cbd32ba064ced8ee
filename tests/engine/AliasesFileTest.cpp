// The aliases file gives back exactly the value written, blanks and quotes included, and a reader
// never sees half a file while a host rewrites it.
#include "engine/AliasesFile.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "support/TempAlias.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace woning::engine {
namespace {

using testing::TempAlias;
namespace fs = std::filesystem;

TEST(AliasesFileTest, AValueComesBackAsWrittenWithBlanksAndQuotes) {
    TempAlias alias;
    const struct {
        std::string value;
        std::string text;  // what the file holds after "PATH="
    } cases[] = {
        {"/data/sp", "/data/sp"},           {"/data/sp ", "\"/data/sp \""},
        {" /data/sp", "\" /data/sp\""},     {"/data/sp\t", "\"/data/sp\t\""},
        {"/data/s\"p", "\"/data/s\"\"p\""}, {"\"/data/sp\"", "\"\"\"/data/sp\"\"\""},
        {"/data/sp\"", "\"/data/sp\"\"\""}, {"/data/een map/sp", "/data/een map/sp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aliasValueText(c.value), c.text) << c.value;
        EXPECT_EQ(readAliasValue(c.text), c.value) << c.text;
        writeAliasesSection(alias.aliasesFile(), "ZURV13", {{"PATH", c.value}});
        std::ifstream in(alias.aliasesFile());
        const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(contents, "[ZURV13]\nPATH=" + c.text + "\n");
        const auto read = Session::instance().aliasDirectory("ZURV13");
        ASSERT_TRUE(read.has_value()) << c.value;
        EXPECT_EQ(read->string(), c.value);
    }
}

// Files written by hand or by an older host keep reading as they did.
TEST(AliasesFileTest, OlderQuotedFormsKeepTheirMeaning) {
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"\"C:\\Zurv\\Data\\\"", "C:\\Zurv\\Data\\"},
        {"\"/data/sp\"", "/data/sp"},
        {"\"/data/s\"p\"", "/data/s\"p"},
        {"\"", "\""},
        {"\"\"", ""},
        {"/data/\"sp\"", "/data/\"sp\""},
    };
    for (const auto& c : cases) EXPECT_EQ(readAliasValue(c.text), c.value) << c.text;
}

TEST(AliasesFileTest, ALineBreakIsRefusedAndTheOldFileStays) {
    TempAlias alias;
    writeAliasesSection(alias.aliasesFile(), "ZURV13", {{"PATH", alias.dir().string()}});
    for (const char* value : {"/data/sp\n[ANDER]", "/data/sp\r"})
        EXPECT_THROW(writeAliasesSection(alias.aliasesFile(), "ZURV13", {{"PATH", value}}), std::runtime_error);
    EXPECT_EQ(Session::instance().aliasDirectory("ZURV13"), alias.dir());
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(alias.dir())) files += entry.path().filename() != "zurv.sqlite";
    EXPECT_EQ(files, 1);
}

// The rewrite is a rename: a reader that holds the old file open keeps reading the old file whole,
// and the path names the new one whole (an in-place rewrite would truncate under the reader).
TEST(AliasesFileTest, ARewriteReplacesTheFileInsteadOfTruncatingIt) {
    TempAlias alias;
    writeAliasesSection(alias.aliasesFile(), "ZURV13", {{"PATH", "/oud/pad"}});
    std::ifstream reader(alias.aliasesFile());
    writeAliasesSection(alias.aliasesFile(), "ZURV13", {{"PATH", "/nieuw/pad "}});
    const std::string old((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "[ZURV13]\nPATH=/oud/pad\n");
    EXPECT_EQ(Session::instance().aliasDirectory("ZURV13")->string(), "/nieuw/pad ");
}

// "sp " and "sp" side by side: the host that opened one names its file, and an alias that names
// the other is refused before anything is read from it.
TEST(AliasesFileTest, AnAliasOfAnotherDatabaseThanTheHostsIsRefused) {
    TempAlias alias;
    const fs::path blank = alias.dir() / "sp ";
    const fs::path plain = alias.dir() / "sp";
    const fs::path tabbed = alias.dir() / "sp\t";
    for (const fs::path& dir : {blank, plain, tabbed}) {
        fs::create_directories(dir);
        Database::open(dir / Session::DatabaseFileName, true)->exec("CREATE TABLE T (A INTEGER)");
    }
    setenv(Session::HostDatabaseVariable, (blank / Session::DatabaseFileName).c_str(), 1);
    const struct {
        fs::path aliasDir;
        bool accepted;
    } cases[] = {{blank, true}, {plain, false}, {blank / ".", true}, {tabbed, false}};
    for (const auto& c : cases) {
        Session::instance().reset();
        writeAliasesSection(alias.aliasesFile(), "ZURV13", {{"PATH", c.aliasDir.string()}});
        if (c.accepted) {
            EXPECT_NO_THROW(Session::instance().database("ZURV13")) << c.aliasDir;
            continue;
        }
        try {
            Session::instance().database("ZURV13");
            ADD_FAILURE() << "accepted " << c.aliasDir;
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find("maar het programma heeft"), std::string::npos) << e.what();
        }
    }
    unsetenv(Session::HostDatabaseVariable);
    Session::instance().reset();
}

// On the server the host names the connection string it connected with; messages name the server
// by its parts only.
TEST(AliasesFileTest, AServerAliasOfAnotherDatabaseThanTheHostsIsRefused) {
    WONING_REQUIRE_BACKEND(testing::Backend::Postgres);
    TempAlias alias(testing::Backend::Postgres);
    const struct {
        std::string expected;
        bool accepted;
    } cases[] = {
        {"postgresql:" + alias.dsn(), true},
        {"postgresql:" + alias.dsn() + " application_name=ander", false},
        {(alias.dir() / Session::DatabaseFileName).string(), false},
    };
    for (const auto& c : cases) {
        Session::instance().reset();
        setenv(Session::HostDatabaseVariable, c.expected.c_str(), 1);
        try {
            Session::instance().database("ZURV13");
            EXPECT_TRUE(c.accepted) << c.expected;
        } catch (const EngineError& e) {
            EXPECT_FALSE(c.accepted) << c.expected << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("PostgreSQL-server"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("application_name"), std::string::npos) << e.what();
        }
    }
    // A folder's alias while the host opened a server.
    Session::instance().reset();
    setenv(Session::HostDatabaseVariable, ("postgresql:" + alias.dsn()).c_str(), 1);
    fs::create_directories(alias.dir() / "map");
    Database::open(alias.dir() / "map" / Session::DatabaseFileName, true)->exec("CREATE TABLE T (A INTEGER)");
    writeAliasesSection(alias.aliasesFile(), "ZURV13", {{"PATH", (alias.dir() / "map").string()}});
    EXPECT_THROW(Session::instance().database("ZURV13"), EngineError);
    unsetenv(Session::HostDatabaseVariable);
    Session::instance().reset();
}

}  // namespace
}  // namespace woning::engine
