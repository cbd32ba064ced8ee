// Backups of an office's PostgreSQL database through pg_dump and pg_restore, as zurv-host runs them.
#include "BackupFixture.h"
#include "engine/Database.h"
#include "host/ClientCommands.h"
#include "host/HostCommands.h"
#include "host/backup/BackupCommand.h"
#include "qtsupport/ProgramRun.h"
#include "support/Backends.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;
using host::DatabasePlace;

// A database of its own on the test server: pg_dump takes a whole database, and a restore needs
// an empty one, which a schema of a shared database is not.
class ServerDatabase {
public:
    // The process id and a counter that goes up with each instance keep names apart, both between
    // test programs running at once and within one test: process 4711 gets zurv_kopie_4711_1 and
    // then zurv_kopie_4711_2. Lowercase letters, digits and underscores let the name stand in SQL
    // without quotes.
    ServerDatabase() {
        static std::atomic<int> counter{0};
        name_ = "zurv_kopie_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        // PostgreSQL refuses CREATE DATABASE inside a transaction block, so it goes as a single
        // statement over a connection to the server's existing database.
        engine::Database::connect(ServerSchema::serverDsn())->exec("CREATE DATABASE " + name_);
    }
    ~ServerDatabase() {
        try {
            // A plain DROP DATABASE fails while a session is still connected; FORCE ends such
            // sessions first. An exception leaving a destructor would end the test program, hence
            // the catch around it.
            engine::Database::connect(ServerSchema::serverDsn())->exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
        } catch (const std::exception&) {
            // A server that went away takes the database with its cluster.
        }
    }
    // A copy would carry the same name, and the first of the two to be destroyed would drop the
    // database under the other.
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    std::string dsn() const {
        std::string dsn = ServerSchema::serverDsn();
        // Replaces the 15 characters of "dbname=postgres" and keeps the rest of the string. The
        // server's DSN has to contain exactly that text: otherwise find gives npos and replace
        // throws std::out_of_range.
        return dsn.replace(dsn.find("dbname=postgres"), 15, "dbname=" + name_);
    }

private:
    std::string name_;
};

// Runs the built program as a process of its own, so that its argument parsing, exit code and
// output are tested too. Other steps call the host functions directly.
ProgramOutput zurvHost(const QStringList& args) { return runProgram(QStringLiteral(ZURV_HOST_PATH), args); }

class ServerBackups : public BackupFixture {
protected:
    void SetUp() override {
        WONING_REQUIRE_BACKEND(Backend::Postgres);
        // An overriding SetUp has to call the base one itself: without it root() is empty and
        // XDG_DATA_HOME does not point into the test's folder.
        BackupFixture::SetUp();
    }
};

TEST_F(ServerBackups, BackupDeleteAndRestoreIntoAnEmptyDatabaseBringBackTheClient) {
    // The first database gets the demo clients; the second is left without tables, as the target
    // of the restore.
    ServerDatabase office, empty;
    const DatabasePlace place = DatabasePlace::server(office.dsn());
    std::ostringstream out, err;
    ASSERT_EQ(host::initCommand(place, true, out, err), host::ExitOk) << err.str();
    const std::string before = clientFigures(*engine::Database::connect(office.dsn()), 1);
    // Checks that the name is there to begin with, or its absence further on would prove nothing.
    ASSERT_NE(before.find("Jansen"), std::string::npos) << before;

    const fs::path folder = root() / "kopieen";
    const ProgramOutput backup = zurvHost({"backup", "--server", QString::fromStdString(office.dsn()), "--naar",
                                           QString::fromStdString(folder.string())});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    const std::string prefix = "Reservekopie gemaakt: ";
    ASSERT_EQ(backup.out.rfind(prefix, 0), 0u) << backup.out;
    // The path is what stands between the prefix and the first newline; further lines of output
    // are left out.
    const fs::path file = backup.out.substr(prefix.size(), backup.out.find('\n') - prefix.size());
    EXPECT_EQ(file.parent_path(), folder);
    EXPECT_EQ(file.extension(), ".dump");

    // From here the office differs from its backup, so a restore that wrote anything of the client
    // back would show as the return of "Jansen".
    ASSERT_EQ(host::clientCommand(place, {"delete", "1", "--ja"}, out, err), host::ExitOk) << err.str();

    // Even with --vervang a server database that has tables is refused, unlike a desk's folder,
    // where that option allows the replacement.
    const ProgramOutput over = zurvHost({"restore", QString::fromStdString(file.string()), "--server",
                                         QString::fromStdString(office.dsn()), "--vervang"});
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_NE(over.err.find("bevat al tabellen; zet de reservekopie terug in een lege database"), std::string::npos)
        << over.err;
    EXPECT_EQ(clientFigures(*engine::Database::connect(office.dsn()), 1).find("Jansen"), std::string::npos)
        << "the refused restore changed nothing";

    const ProgramOutput restore =
        zurvHost({"restore", QString::fromStdString(file.string()), "--server", QString::fromStdString(empty.dsn())});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    // Equal text means that the dwellings, cost lines and totals came back along with the client's
    // name.
    EXPECT_EQ(clientFigures(*engine::Database::connect(empty.dsn()), 1), before);
}

TEST_F(ServerBackups, APasswordInTheStringOrADamagedArchiveIsRefusedAndChangesNothing) {
    ServerDatabase office, empty;
    const DatabasePlace place = DatabasePlace::server(office.dsn());
    std::ostringstream out, err;
    ASSERT_EQ(host::initCommand(place, true, out, err), host::ExitOk) << err.str();
    const fs::path folder = root() / "kopieen";

    std::ostringstream secretOut, secretErr;
    // The keyword is appended to a DSN that works without it, so the password is the one
    // difference from the backup that succeeds below.
    EXPECT_EQ(host::backup::backupCommand(DatabasePlace::server(office.dsn() + " password=geheim123"), folder,
                                          secretOut, secretErr),
              host::ExitFailure);
    EXPECT_NE(secretErr.str().find("bevatten een wachtwoord"), std::string::npos) << secretErr.str();
    // The message has to name the problem without repeating the password itself.
    EXPECT_EQ(secretErr.str().find("geheim123"), std::string::npos) << secretErr.str();
    // This check has to precede the successful backup, which makes the same folder.
    EXPECT_FALSE(fs::exists(folder)) << "no folder or file made";

    std::ostringstream madeOut, madeErr;
    ASSERT_EQ(host::backup::backupCommand(place, folder, madeOut, madeErr), host::ExitOk) << madeErr.str();
    const auto made = host::backup::listBackups(folder);
    ASSERT_EQ(made.size(), 1u);
    const fs::path damaged = root() / "afgebroken.dump";
    fs::copy_file(made[0].file, damaged);
    // Half the length keeps the start of the archive intact, so recognising the file by its first
    // bytes is not enough to refuse it. The cut is made in a copy, outside the backup folder.
    fs::resize_file(damaged, fs::file_size(damaged) / 2);

    std::ostringstream restoreOut, restoreErr;
    EXPECT_EQ(host::backup::restoreCommand(damaged, DatabasePlace::server(empty.dsn()), host::backup::Replace::No,
                                           restoreOut, restoreErr),
              host::ExitFailure);
    EXPECT_NE(restoreErr.str().find("is beschadigd of geen archief van pg_dump"), std::string::npos)
        << restoreErr.str();
    auto db = engine::Database::connect(empty.dsn());
    EXPECT_FALSE(db->findTable("Belplichtige")) << "the empty database stays empty";
}

}  // namespace
}  // namespace woning::testing
