// What zurv-host says when the database is not what it needs, or the disk will not take a write:
// one Dutch sentence that names what failed and what to do, never SQLite's or the library's own
// text, and the file left as it was.
#include "engine/Database.h"
#include "host/ClientCommands.h"
#include "host/HostCommands.h"
#include "host/schema/Schema.h"
#include "qtsupport/ProgramRun.h"
#include "support/FaultVfs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace woning::host {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOutput;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Words that belong to SQLite, the C++ library or the statement, never to a message of ours.
void expectOneDutchSentence(const std::string& err, const std::string& name) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << name << ": " << err;
    for (const char* foreign :
         {"SQL-fout", "no such", "SELECT", "filesystem error", "database or disk", "readonly", "Not a directory"})
        EXPECT_EQ(err.find(foreign), std::string::npos) << name << ": " << err;
}

struct CommandMessages : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        base = tmp.path().toStdString();
    }
    ProgramOutput host(const QStringList& args) { return testing::runProgram(ZURV_HOST_PATH, args); }
    QString dir(const char* name) const { return QString::fromStdString((base / name).string()); }

    QTemporaryDir tmp;
    fs::path base;
};

TEST_F(CommandMessages, ADatabaseThatIsNotTheSuitesIsNamedInOneSentenceByEveryCommand) {
    const struct {
        const char* name;
        std::function<void(const fs::path& dir)> make;
        const char* says;
    } cases[] = {
        {"a table missing",
         [](const fs::path& dir) { engine::Database::open(initDatabase(dir, true))->exec("DROP TABLE Woningaftr"); },
         "mist de tabel Woningaftr"},
        {"a column missing",
         [](const fs::path& dir) {
             engine::Database::open(initDatabase(dir, true))->exec("ALTER TABLE B_Totalen DROP COLUMN WONING");
         },
         "mist de kolom WONING van tabel B_Totalen"},
        {"another program's database",
         [](const fs::path& dir) {
             fs::create_directories(dir);
             // In the journal mode its own program chose: opening it for writing would change that.
             auto db = engine::Database::open(dir / DatabaseFileName, true);
             db->exec("PRAGMA journal_mode=DELETE");
             db->exec("CREATE TABLE Foto (Naam TEXT)");
         },
         "is geen database van Zurv"},
        {"a link to nothing",
         [](const fs::path& dir) {
             fs::create_directories(dir);
             fs::create_symlink(dir / "elders" / DatabaseFileName, dir / DatabaseFileName);
         },
         "is een koppeling naar"},
        {"a folder where the file belongs", [](const fs::path& dir) { fs::create_directories(dir / DatabaseFileName); },
         "is een map"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString folder = dir(("db" + std::to_string(n++)).c_str());
        c.make(folder.toStdString());
        const fs::path file = fs::path(folder.toStdString()) / DatabaseFileName;
        const std::string before = fs::is_regular_file(file) ? bytesOf(file) : std::string();
        for (const QStringList& command :
             {QStringList{"totals", folder, "1"}, QStringList{"check", folder}, QStringList{"recalc", folder},
              QStringList{"report", folder, "1", "-o", folder + ".pdf"},
              QStringList{"client", "add", folder, "--naam", "Nieuw"}, QStringList{"init", folder}}) {
            const std::string name = std::string(c.name) + ": " + command.join(' ').toStdString();
            const ProgramOutput result = host(command);
            EXPECT_NE(result.exitCode, 0) << name;
            // init refuses an existing database with its own words, the others name what is wrong.
            if (command.front() != "init" || !fs::is_regular_file(file)) {
                EXPECT_NE(result.err.find(c.says), std::string::npos) << name << ": " << result.err;
            }
            // The report adds that no report was made, recalc that it stopped; one line each.
            expectOneDutchSentence(result.err, name);
        }
        if (fs::is_regular_file(file)) {
            EXPECT_EQ(bytesOf(file), before) << c.name;
        }
        EXPECT_FALSE(fs::exists(folder.toStdString() + ".pdf")) << c.name;
    }
}

TEST_F(CommandMessages, InitOnAFolderThatCannotBeMadeSaysWhy) {
    std::ofstream(base / "bestand") << "tekst";
    const struct {
        QString folder;
        const char* says;
    } cases[] = {
        {dir("bestand"), "er staat al een bestand met die naam"},
        {dir("bestand/sub"), "er staat al een bestand met die naam"},
    };
    for (const auto& c : cases) {
        const ProgramOutput result = host({"init", c.folder});
        EXPECT_EQ(result.exitCode, 1) << c.folder.toStdString();
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.folder.toStdString()), std::string::npos) << result.err;
        expectOneDutchSentence(result.err, c.folder.toStdString());
    }
    EXPECT_EQ(bytesOf(base / "bestand"), "tekst");
}

// A full disk, as the file system reports it when SQLite grows the WAL index: the user is told to
// make room, and nothing of the client is stored.
TEST_F(CommandMessages, AFullDiskIsSaidInTheUsersWords) {
    testing::FaultVfs::install();
    const fs::path folder = base / "vol";
    initDatabase(folder, true);
    std::ostringstream out, err;
    std::string message;
    {
        testing::ArmedFault full(testing::FaultVfs::Operation::Write, 1, SQLITE_FULL,
                                 testing::FaultVfs::Repeat::UntilDisarmed, ENOSPC);
        // The program prints what reaches it after "zurv-host: ", as its only line.
        try {
            clientCommand(folder, {"add", "--naam", "Nieuw"}, out, err);
            ADD_FAILURE() << "stored on a full disk";
        } catch (const std::exception& e) {
            message = e.what();
        }
    }
    EXPECT_NE(message.find("de schijf is vol"), std::string::npos) << message;
    EXPECT_NE(message.find("maak ruimte vrij"), std::string::npos) << message;
    EXPECT_NE(message.find((folder / DatabaseFileName).string()), std::string::npos) << message;
    expectOneDutchSentence(message + "\n", "vol");
    auto db = engine::Database::open(folder / DatabaseFileName);
    auto count = db->prepare("SELECT COUNT(*) FROM Belplichtige WHERE CORRESP_NAAM = 'Nieuw'");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(std::get<std::int64_t>(count.column(0)), 0);
}

}  // namespace
}  // namespace woning::host
