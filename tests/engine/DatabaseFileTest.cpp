// The database files an office may end up with: each unusable one is refused with a message that
// names it, and left exactly as it was.
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/Errors.h"
#include "engine/Session.h"
#include "engine/StoredValueCheck.h"
#include "support/FaultVfs.h"
#include "support/TempAlias.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

namespace woning::engine {
namespace {

using testing::TempAlias;

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

constexpr std::string_view Required[] = {"Belplichtige", "Woning"};

TEST(DatabaseFileTest, UnusableFileIsRefusedNamingItAndLeftUntouched) {
    TempAlias alias;
    const std::filesystem::path file = alias.databaseFile();
    std::string badPageSize = std::string("SQLite format 3") + '\0' + std::string(84, '\x7f') + std::string(4000, 'x');
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* cause;
    } cases[] = {
        {"empty", [&] { writeFile(file, ""); }, "is leeg"},
        {"text", [&] { writeFile(file, "CLIENTS\n1;Jansen\n"); }, "is geen database"},
        {"short header", [&] { writeFile(file, "SQLite"); }, "is geen database"},
        {"damaged", [&] { writeFile(file, badPageSize); }, "beschadigd of geen database; zet een reservekopie terug"},
        {"without the tables",
         [&] {
             std::filesystem::remove(file);
             Database::open(file, true)->exec("CREATE TABLE Belplichtige (ID INTEGER PRIMARY KEY)");
         },
         "bevat de tabel Woning niet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session::instance().reset();
        c.make();
        const std::string before = fileBytes(file);
        try {
            Database::open(file, false, Required);
            ADD_FAILURE() << "opened";
        } catch (const EngineError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(file.string()), std::string::npos) << text;
            EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        }
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    }
}

TEST(DatabaseFileTest, FailuresAboutTheFileNameIt) {
    TempAlias alias;
    alias.exec("CREATE TABLE Woning (ID INTEGER, WOZ REAL)");
    auto db = alias.database();
    db->exec("PRAGMA query_only = 1");
    try {
        db->exec("INSERT INTO Woning VALUES (1, 2)");
        ADD_FAILURE() << "written";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("(databasebestand " + alias.databaseFile().string() + ")"),
                  std::string::npos)
            << e.what();
    }
    Statement st = db->prepare("INSERT INTO Woning VALUES (1, 2)");
    EXPECT_THROW(
        {
            try {
                st.step();
            } catch (const EngineError& e) {
                EXPECT_NE(std::string(e.what()).find(alias.databaseFile().string()), std::string::npos) << e.what();
                throw;
            }
        },
        EngineError);
    db->exec("PRAGMA query_only = 0");
}

// SQL reads a text by its leading digits; a sum is only formed from rows that hold numbers.
TEST(DatabaseFileTest, StoredNumbersCheckNamesTheFirstBreach) {
    TempAlias alias;
    alias.exec("CREATE TABLE Woningaftr (ID INTEGER, CAT REAL, SALDO REAL, KOSTEN REAL)");
    auto db = alias.database();
    const std::string_view columns[] = {"CAT", "SALDO", "KOSTEN"};
    struct Case {
        const char* row;  // VALUES of client 7
        const char* breach;
    } cases[] = {
        {"(7, 1, 200000, 7538), (7, NULL, NULL, NULL)", nullptr},
        {"(7, 1, '200.000,00', 7538)",
         "Ongeldige opgeslagen waarde '200.000,00' in tabel Woningaftr, kolom SALDO, cliënt 7"},
        {"(7, 1, 200000, '8000 euro')", "kolom KOSTEN"},
        {"(7, '1a', 200000, 7538)", "kolom CAT"},
        {"(7, 1, 9e999, 7538)", "kolom SALDO"},
        {"(7, 1, -1e16, 7538)", "kolom SALDO"},
        {"(7, 1, X'00', 7538)", "kolom SALDO"},
        {"(8, 1, 'ander', 0), (7, 1, 922337203685477, 0)", nullptr},  // another client's rows are not ours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        db->exec("DELETE FROM Woningaftr");
        db->exec(std::string("INSERT INTO Woningaftr VALUES ") + c.row);
        if (c.breach == nullptr) {
            EXPECT_NO_THROW(requireStoredNumbers(*db, "Woningaftr", 7, columns));
            continue;
        }
        try {
            requireStoredNumbers(*db, "Woningaftr", 7, columns);
            ADD_FAILURE() << "passed";
        } catch (const StoredValueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.breach), std::string::npos) << e.what();
        }
    }
}

// SQLite keeps its locks on a database file as POSIX locks, and closing any descriptor of the file
// drops every such lock of the process. A connection opened beside one that is already open (the
// host's and the module's, in one process) must not open the file on its own, or another program
// closing its connection takes itself for the last one and deletes the write-ahead log under them.
TEST(DatabaseFileTest, ASecondConnectionLeavesTheLocksOfTheFirstInPlace) {
    TempAlias alias;
    alias.exec("CREATE TABLE Woning (ID INTEGER, WOZ REAL)");
    alias.exec("INSERT INTO Woning VALUES (1, 200000)");
    const std::filesystem::path file = alias.databaseFile();
    auto first = Database::open(file);
    auto count = first->prepare("SELECT COUNT(*) FROM Woning");
    ASSERT_TRUE(count.step());
    count.reset();
    auto second = Database::open(file);

    const std::string other = "sqlite3 '" + file.string() + "' 'UPDATE Woning SET WOZ = 250000' > /dev/null 2>&1";
    ASSERT_EQ(std::system(other.c_str()), 0) << "the sqlite3 program (scripts/install-deps.sh)";
    EXPECT_TRUE(std::filesystem::exists(file.string() + "-wal")) << "the log was deleted under open connections";
    auto woz = second->prepare("SELECT WOZ FROM Woning");
    ASSERT_TRUE(woz.step());
    EXPECT_EQ(std::get<double>(woz.column(0)), 250000.0);
}

// Storage that cannot keep what a connection promises is named as what it is: a file that stays
// in rollback-journal mode, a full disk met where the WAL index grows (SQLite's I/O error with the
// system's "no space").
TEST(DatabaseFileTest, StorageThatCannotKeepTheEnginesPromisesIsNamed) {
    using testing::FaultVfs;
    FaultVfs& vfs = FaultVfs::install();
    TempAlias alias;
    const std::filesystem::path file = alias.dir() / "rollback.sqlite";
    {
        auto made = Database::open(file, true);
        made->exec("PRAGMA journal_mode=DELETE");
        made->exec("CREATE TABLE Woning (ID INTEGER, WOZ REAL)");
    }

    vfs.setSharedMemory(false);
    try {
        Database::open(file);
        ADD_FAILURE() << "opened in rollback mode";
    } catch (const EngineError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find("kan niet in WAL-modus worden gezet (modus 'delete' blijft)"), std::string::npos) << text;
    }
    vfs.setSharedMemory(true);

    auto db = Database::open(file);
    db->exec("INSERT INTO Woning VALUES (1, 200000)");
    testing::ArmedFault full(FaultVfs::Operation::ShmMap, 1, SQLITE_IOERR_SHMSIZE, FaultVfs::Repeat::UntilDisarmed,
                             ENOSPC);
    try {
        Database::open(file)->exec("INSERT INTO Woning VALUES (2, 250000)");  // maps the WAL index anew
        ADD_FAILURE() << "written on a full disk";
    } catch (const EngineError& e) {
        const std::string text = e.what();
        EXPECT_EQ(e.sqliteCode(), SQLITE_FULL) << text;
        EXPECT_NE(text.find("de schijf is vol"), std::string::npos) << text;
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
    }
    EXPECT_GT(vfs.failed(), 0);
}

}  // namespace
}  // namespace woning::engine
