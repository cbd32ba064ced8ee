// Backups of a database that another process keeps writing to, and backups that are killed.
#include "BackupFixture.h"
#include "engine/Database.h"
#include "engine/SqliteCopy.h"
#include "host/backup/Backup.h"
#include "host/schema/Schema.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;
using host::DatabasePlace;

// A database of many clients, so that a copy takes many steps.
DatabasePlace largeDatabase(const fs::path& dir, int clients) {
    const fs::path file = host::initDatabase(dir, false);
    host::seedBulkClients(*engine::Database::open(file), clients, 2, 2);
    return DatabasePlace(dir);
}

std::int64_t count(engine::Database& db, const char* sql) {
    auto statement = db.prepare(sql);
    EXPECT_TRUE(statement.step()) << sql;
    return std::get<std::int64_t>(statement.column(0));
}

// One post of the writer: a new client with three dwellings, and client 1 renamed together with
// the description of its dwellings. Each lands on pages far apart (the tables' ends, client 1's
// rows at their starts), so a copy that mixed moments would show a client torn between them.
void postOnce(engine::Database& db, int n) {
    engine::Transaction transaction(db);
    db.exec("INSERT INTO Belplichtige (CORRESP_NAAM) VALUES ('Schrijver')");
    const std::int64_t id = db.lastInsertRowId();
    for (int d = 0; d < 3; ++d) {
        auto insert = db.prepare("INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ) VALUES (?, 1, 'nieuw', 100000)");
        insert.bind(1, engine::Value(id));
        insert.exec();
    }
    const std::string name = "versie " + std::to_string(n);
    for (const char* sql : {"UPDATE Belplichtige SET CORRESP_NAAM = ? WHERE ID = 1",
                            "UPDATE Woning SET OMSCHRIJVING = ? WHERE ID = 1"}) {
        auto update = db.prepare(sql);
        update.bind(1, engine::Value(name));
        update.exec();
    }
    transaction.commit();
}

// Every client of the copy whole: the writer's clients with their three dwellings, client 1's
// name the same moment as its dwellings'.
void expectNoTornClient(const fs::path& copy) {
    const auto facts = engine::examineSqliteFile(copy);
    ASSERT_TRUE(facts.intact) << facts.integrityText;
    auto db = engine::Database::open(copy);
    EXPECT_EQ(count(*db,
                    "SELECT count(*) FROM Belplichtige b WHERE CORRESP_NAAM = 'Schrijver' AND "
                    "(SELECT count(*) FROM Woning w WHERE w.ID = b.ID) <> 3"),
              0);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM Woning w WHERE OMSCHRIJVING = 'nieuw' AND NOT EXISTS "
                         "(SELECT 1 FROM Belplichtige b WHERE b.ID = w.ID)"),
              0);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM Woning w JOIN Belplichtige b ON b.ID = w.ID WHERE w.ID = 1 AND "
                         "w.OMSCHRIJVING LIKE 'versie %' AND w.OMSCHRIJVING <> b.CORRESP_NAAM"),
              0);
}

class BackupUnderLoad : public BackupFixture {};

// The writer posts exactly once between every two steps of the copy, so the copy sees writes
// land in the middle of it every time; it must hold the database as it was when it began.
TEST_F(BackupUnderLoad, ACopyHoldsTheDatabaseAsOfItsFirstStepWhileAnotherProcessPostsBetweenSteps) {
    const DatabasePlace place = largeDatabase(root() / "kantoor", 2000);
    const fs::path source = place.dir / host::DatabaseFileName;
    int command[2], ack[2];
    ASSERT_EQ(pipe(command), 0);
    ASSERT_EQ(pipe(ack), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        try {
            auto db = engine::Database::open(source);
            char c;
            for (int n = 1; read(command[0], &c, 1) == 1 && c == 'w'; ++n) {
                postOnce(*db, n);
                if (write(ack[1], "k", 1) != 1) _exit(2);
            }
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    int posts = 0, steps = 0;
    const auto facts = engine::copySqliteDatabase(
        source, root() / "kopie.sqlite", engine::CopyTarget::OwnFile, 8, [&](engine::CopyProgress progress) {
            ++steps;
            // A copy that started over at each write would never end; past a bound the writer rests.
            if (progress.copied == progress.total || posts >= 400) return;
            char c;
            ASSERT_EQ(write(command[1], "w", 1), 1);
            ASSERT_EQ(read(ack[0], &c, 1), 1);
            ++posts;
        });
    ASSERT_EQ(write(command[1], "q", 1), 1);
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(facts.intact) << facts.integrityText;
    ASSERT_GT(posts, 10) << "the writer posted in the middle of the copy";

    auto copy = engine::Database::open(root() / "kopie.sqlite");
    EXPECT_EQ(count(*copy, "SELECT count(*) FROM Belplichtige"), 2000);
    EXPECT_EQ(count(*copy, "SELECT count(*) FROM Belplichtige WHERE CORRESP_NAAM LIKE 'versie %'"), 0);
    auto live = engine::Database::open(source);
    EXPECT_EQ(count(*live, "SELECT count(*) FROM Belplichtige"), 2000 + posts);
    expectNoTornClient(root() / "kopie.sqlite");
}

// The writer as a desk runs it: posting as fast as it can, unaware of the backups.
TEST_F(BackupUnderLoad, BackupsWhileAnotherProcessPostsInALoopHoldNoTornClient) {
    const DatabasePlace place = largeDatabase(root() / "kantoor", 2000);
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        try {
            auto db = engine::Database::open(place.dir / host::DatabaseFileName);
            for (int n = 1;; ++n) {
                postOnce(*db, n);
                if (n == 1 && write(started[1], "s", 1) != 1) _exit(2);
            }
        } catch (...) {
            _exit(1);
        }
    }
    char c;
    ASSERT_EQ(read(started[0], &c, 1), 1);
    std::vector<fs::path> copies;
    for (int i = 0; i < 3; ++i) {
        host::backup::BackupRequest request;
        request.target = root() / "kopieen";
        request.now = host::backup::Clock::now() + std::chrono::hours(i);
        copies.push_back(host::backup::makeBackup(place, request).file);
    }
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer kept posting until it was stopped, status " << status;
    for (const fs::path& copy : copies) {
        SCOPED_TRACE(copy.string());
        expectNoTornClient(copy);
    }
}

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// kill -9 at a chosen step of a backup: the child kills itself from the progress hook, so the
// moment is the same at every run. The hook runs for every page step and on through the check of
// the copy, so the last moment is in that check, just before the copy would get its name.
TEST_F(BackupUnderLoad, ABackupKilledAtAnyStepLeavesNoFileUnderABackupNameAndTheEarlierOnesIntact) {
    const DatabasePlace place = largeDatabase(root() / "kantoor", 6000);
    const fs::path folder = root() / "kopieen";
    int steps = 0;
    host::backup::BackupRequest earlier;
    earlier.target = folder;
    earlier.now = host::backup::Clock::now() - std::chrono::hours(24);
    earlier.progress = [&](engine::CopyProgress) { ++steps; };
    const fs::path earlierFile = host::backup::makeBackup(place, earlier).file;
    const std::string earlierContent = contentOf(earlierFile);
    ASSERT_GE(steps, 3) << "a database of several steps";

    for (const int killAt : {1, steps / 2, steps}) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(steps));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            host::backup::BackupRequest request;
            request.target = folder;
            request.progress = [&](engine::CopyProgress) {
                if (++seen == killAt) raise(SIGKILL);
            };
            try {
                host::backup::makeBackup(place, request);
            } catch (...) {
            }
            _exit(3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const auto backups = host::backup::listBackups(folder);
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(backups[0].file, earlierFile);
        EXPECT_TRUE(contentOf(earlierFile) == earlierContent) << "the earlier backup is untouched";
    }
    // The next backup clears what the killed ones left and is whole.
    host::backup::BackupRequest next;
    next.target = folder;
    const fs::path nextFile = host::backup::makeBackup(place, next).file;
    EXPECT_TRUE(engine::examineSqliteFile(nextFile).intact);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{earlierFile.filename().string(), nextFile.filename().string()}));
}

// A restore over a database writes it in one transaction: killed in the middle, the database is
// as it was, whole, and the copy kept of it before is there.
TEST_F(BackupUnderLoad, ARestoreKilledHalfwayLeavesTheDatabaseAsItWas) {
    const DatabasePlace place = largeDatabase(root() / "kantoor", 6000);
    host::backup::BackupRequest request;
    request.target = root() / "kopieen";
    const fs::path backup = host::backup::makeBackup(place, request).file;
    const fs::path database = place.dir / host::DatabaseFileName;
    engine::Database::open(database)->exec("DELETE FROM Belplichtige WHERE ID > 5000");

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int steps = 0;
        try {
            host::backup::restoreBackup(backup, place, host::backup::Replace::Yes, [&](engine::CopyProgress progress) {
                if (progress.total > 0 && ++steps == 2 && progress.copied < progress.total) raise(SIGKILL);
            });
        } catch (...) {
        }
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    auto db = engine::Database::open(database);
    EXPECT_EQ(count(*db, "SELECT count(*) FROM Belplichtige"), 5000);
    auto check = db->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(std::get<std::string>(check.column(0)), "ok");
    EXPECT_EQ(host::backup::listBackups(*host::backup::automaticBackupFolder(place)).size(), 1u)
        << "the copy of the database made before the restore began";
}

}  // namespace
}  // namespace woning::testing
