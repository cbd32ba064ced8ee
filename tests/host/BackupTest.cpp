// Backups and restores of a desk's SQLite database through zurv-host backup and restore.
#include "BackupFixture.h"
#include "engine/Database.h"
#include "host/CheckCommand.h"
#include "host/ClientCommands.h"
#include "host/HostCommands.h"
#include "host/backup/AutomaticBackup.h"
#include "host/backup/Backup.h"
#include "host/backup/BackupCommand.h"
#include "host/schema/Schema.h"
#include "support/FaultVfs.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace woning::testing {
namespace {

namespace fs = std::filesystem;
using host::DatabasePlace;
using host::backup::Replace;

// Returns the path of the new database file. EXPECT is used because ASSERT returns without a value
// and so compiles only in functions returning void; a failed init is reported and the test goes
// on.
fs::path makeDemoDatabase(const fs::path& dir) {
    std::ostringstream out, err;
    EXPECT_EQ(host::initCommand(DatabasePlace(dir), true, out, err), host::ExitOk) << err.str();
    return dir / host::DatabaseFileName;
}

// The backup's file as backupCommand names it.
fs::path backUp(const DatabasePlace& place, const std::optional<fs::path>& target) {
    // Optional target: with nullopt the copy goes to the automatic folder, otherwise to the given
    // one.
    std::ostringstream out, err;
    EXPECT_EQ(host::backup::backupCommand(place, target, out, err), host::ExitOk) << err.str();
    const std::string prefix = "Reservekopie gemaakt: ";
    // The first line carries the path; a line about removed older copies may be elsewhere in the
    // output. Without a newline, find gives npos and the whole text is taken.
    const std::string line = out.str().substr(0, out.str().find('\n'));
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << out.str();
    return line.substr(prefix.size());
}

// Goes straight to SQLite instead of through the engine, so that a test can make files that are
// not a proper database of the suite. sqlite3_open creates a missing file, which the case with
// another program's database relies on.
void sqliteExec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closing before the caller goes on leaves no connection of the test's own on the file when
    // the restore examines it.
    sqlite3_close(db);
}

class Backups : public BackupFixture {};

TEST_F(Backups, BackupDeleteAndRestoreBringBackTheClientWithItsFigures) {
    const DatabasePlace place(root() / "kantoor");
    makeDemoDatabase(place.dir);
    // A desk that has the database open all along, as the host window has.
    auto desk = engine::Database::open(place.dir / host::DatabaseFileName);
    // This text is the yardstick for the whole test: the client must be gone from it after the
    // delete and match it exactly after the restore.
    const std::string before = clientFigures(*desk, 1);
    ASSERT_NE(before.find("Jansen"), std::string::npos) << before;

    const fs::path backup = backUp(place, root() / "stick");
    EXPECT_EQ(backup.parent_path(), root() / "stick");
    EXPECT_TRUE(host::backup::backupTime(backup)) << backup;

    std::ostringstream out, err;
    ASSERT_EQ(host::clientCommand(place, {"delete", "1", "--ja"}, out, err), host::ExitOk) << err.str();
    // The delete ran over another connection; the desk seeing it shows that its reads follow the
    // file and are not left over from before.
    ASSERT_EQ(clientFigures(*desk, 1).find("Jansen"), std::string::npos);

    std::ostringstream restoreOut, restoreErr;
    ASSERT_EQ(host::backup::restoreCommand(backup, place, Replace::Yes, restoreOut, restoreErr), host::ExitOk)
        << restoreErr.str();
    // The connection dates from before the restore. Had the restore put a new file in place of the
    // old one, this handle would still be reading the old file on Linux and would not find the
    // client.
    EXPECT_EQ(clientFigures(*desk, 1), before) << "the desk reads the restored client";
    // A fresh connection must give the same, so the restored rows are what any later program finds
    // too.
    EXPECT_EQ(clientFigures(*engine::Database::open(place.dir / host::DatabaseFileName), 1), before);

    // The database that was replaced is kept, and restores as it was: without the client.
    const std::string kept = "De vervangen database is bewaard als ";
    ASSERT_EQ(restoreOut.str().rfind(kept, 0), 0u) << restoreOut.str();
    // Cuts the path of the safety copy out of the first line, from the end of the fixed text to
    // the newline.
    const fs::path safety = restoreOut.str().substr(kept.size(), restoreOut.str().find('\n') - kept.size());
    EXPECT_EQ(safety.parent_path(), *host::backup::automaticBackupFolder(place));
    const DatabasePlace other(root() / "controle");
    std::ostringstream newOut, newErr;
    // The folder "controle" has no database yet, so Replace::No is enough here.
    ASSERT_EQ(host::backup::restoreCommand(safety, other, Replace::No, newOut, newErr), host::ExitOk) << newErr.str();
    auto restoredElsewhere = engine::Database::open(other.dir / host::DatabaseFileName);
    EXPECT_EQ(clientFigures(*restoredElsewhere, 1).find("Jansen"), std::string::npos);
    // clientFigures puts a '|' after each column of every row it reads. A client without rows
    // yields none from the queries, so finding one shows that client 2 has data.
    EXPECT_NE(clientFigures(*restoredElsewhere, 2).find('|'), std::string::npos) << "the other clients are there";
}

TEST_F(Backups, ABackupIsOneCheckedFileNamedForItsMomentWithNothingBesideIt) {
    const DatabasePlace place(root() / "kantoor");
    makeDemoDatabase(place.dir);
    const fs::path backup = backUp(place, root() / "kopieen");
    const auto facts = engine::examineSqliteFile(backup);
    EXPECT_TRUE(facts.intact) << facts.integrityText;
    // A restore refuses a backup with a schema version that is too new, so the backup has to carry
    // the suite's own number.
    EXPECT_EQ(facts.userVersion, host::backup::SuiteSchemaVersion);
    int files = 0;
    // The folder is listed before SQLite opens the backup below, so what is counted is what the
    // backup left behind.
    for (const auto& entry : fs::directory_iterator(root() / "kopieen")) {
        ++files;
        EXPECT_EQ(entry.path(), backup) << "nothing but the backup, no journal or temporary file";
    }
    // The count catches an empty folder, for which the loop would pass without comparing anything.
    EXPECT_EQ(files, 1);
    // Opened by SQLite it is a database of its own, not one waiting for a WAL beside it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(backup.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "delete");
    // The text from sqlite3_column_text lives no longer than the statement, so it is compared
    // first. The statement in turn goes before the connection, as sqlite3_close refuses while one
    // is open.
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

// Every refusal: one Dutch message on one line, and not a file changed, added or removed.
TEST_F(Backups, RefusalsGiveOneMessageAndChangeNothing) {
    // One refusal. The loop below gives each case a prepared folder, runs it and compares the
    // folder before and after.
    struct Case {
        const char* name;
        // Prepares what the case needs under root; returns the command's exit code, with err filled.
        std::function<int(const fs::path& root, std::ostream& err)> run;
        // A fragment of the expected message, since the full text may hold paths that differ from
        // run to run.
        const char* message;
    };
    // Builds a backup case from a target relative to the case's folder, which is not known until
    // the loop runs. The inner lambda holds the target by value because the argument is gone by
    // then.
    const auto backupTo = [](fs::path target) {
        return [target](const fs::path& root, std::ostream& err) {
            std::ostringstream out;
            return host::backup::backupCommand(DatabasePlace(root / "kantoor"), root / target, out, err);
        };
    };
    // The file function runs just before the restore, so it can also create the file it returns.
    // Replace::Yes is the default so that the existing database is not the reason for the refusal;
    // the case about --vervang passes No.
    const auto restore = [](std::function<fs::path(const fs::path& root)> file, Replace replace = Replace::Yes) {
        return [file, replace](const fs::path& root, std::ostream& err) {
            std::ostringstream out;
            const fs::path chosen = file(root);
            return host::backup::restoreCommand(chosen, DatabasePlace(root / "kantoor"), replace, out, err);
        };
    };
    // Applies the change to a copy of the good backup, so that each such case differs from a
    // restorable file in one respect and the backup itself stays as it was. The copy lands
    // directly under the case's folder, where the comparison at the end disregards new files.
    const auto copyOfBackup = [](const char* name, std::function<void(const fs::path&)> change) {
        return [name, change](const fs::path& root) {
            const fs::path file = root / name;
            fs::copy_file(root / "kopieen" / "eerder.sqlite", file);
            change(file);
            return file;
        };
    };
    const Case cases[] = {
        {"backup onto the database itself", backupTo("kantoor/zurv.sqlite"), "is de database zelf"},
        {"backup onto a device",
         [](const fs::path& root, std::ostream& err) {
             std::ostringstream out;
             return host::backup::backupCommand(DatabasePlace(root / "kantoor"), fs::path("/dev/null"), out, err);
         },
         "is een apparaat, geen map"},
        {"backup onto an existing file", backupTo("notities.txt"), "is een bestaand bestand"},
        {"backup of a folder without a database",
         [](const fs::path& root, std::ostream& err) {
             // The folder "leeg" is not created by the preparation, so there is no database to
             // copy.
             std::ostringstream out;
             return host::backup::backupCommand(DatabasePlace(root / "leeg"), root / "kopieen", out, err);
         },
         "staat geen database"},
        {"backup onto a full disk",
         [](const fs::path& root, std::ostream& err) {
             std::ostringstream out;
             // The fault stays in force after it first strikes, as a full disk would, so trying
             // again does not help. Since the folder must be unchanged afterwards, a half-written
             // copy has to be gone and the earlier backup still there.
             ArmedFault full(FaultVfs::Operation::Write, 3, SQLITE_FULL, FaultVfs::Repeat::UntilDisarmed, ENOSPC);
             return host::backup::backupCommand(DatabasePlace(root / "kantoor"), root / "kopieen", out, err);
         },
         "is vol, dus is er geen reservekopie gemaakt (de eerdere staan er nog)"},
        {"restore of a missing file", restore([](const fs::path& root) { return root / "weg.sqlite"; }),
         "bestaat niet"},
        {"restore of a text file", restore([](const fs::path& root) { return root / "notities.txt"; }),
         "is beschadigd of geen database"},
        {"restore of a damaged backup",
         restore(copyOfBackup("beschadigd.sqlite",
                              [](const fs::path& file) {
                                  // Opening for both reading and writing keeps the existing
                                  // contents; for writing alone the stream would empty the file.
                                  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
                                  // The garbage covers bytes 8192 up to 20480, which is pages 3 to
                                  // 5 at 4096 bytes a page. The header on page 1 stays whole, so
                                  // the file still looks like a database and the damage must be
                                  // found by checking further in.
                                  f.seekp(4096 * 2);
                                  const std::string garbage(4096 * 3, '\x55');
                                  f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
                              })),
         "beschadigd"},
        {"restore of another program's database",
         restore([](const fs::path& root) {
             const fs::path file = root / "adressen.sqlite";
             // A sound SQLite file that lacks the suite's tables, so it passes as a database and
             // is refused for what it contains.
             sqliteExec(file, "CREATE TABLE Adressen (NAAM TEXT); INSERT INTO Adressen VALUES ('x')");
             return file;
         }),
         "is geen reservekopie van Zurv (tabel Belplichtige ontbreekt)"},
        {"restore of a newer schema",
         restore(copyOfBackup("nieuwer.sqlite", [](const fs::path& file) { sqliteExec(file.c_str(), "PRAGMA user_version=99"); })),
         "is van een nieuwere versie van Zurv (schemaversie 99"},
        {"restore over a database without --vervang",
         restore([](const fs::path& root) { return root / "kopieen" / "eerder.sqlite"; }, Replace::No),
         "staat al een database; geef --vervang"},
        {"restore of the database itself", restore([](const fs::path& root) { return root / "kantoor" / "zurv.sqlite"; }),
         "is de database zelf"},
        {"restore of a server's archive into a folder",
         restore([](const fs::path& root) {
             // The first five letters are those with which pg_dump's custom archives begin. The
             // unnamed stream closes at the end of the statement, so the text is on disk before
             // the restore reads it.
             std::ofstream(root / "server.dump") << "PGDMP and more";
             return root / "server.dump";
         }),
         "is een reservekopie van een server; zet het terug met --server DSN"},
        {"restore of a folder's backup onto a server",
         [](const fs::path& root, std::ostream& err) {
             std::ostringstream out;
             // A host starting with a slash is a socket directory to libpq, and this one does not
             // exist. The expected message is about the file, so it must come without a working
             // connection.
             return host::backup::restoreCommand(root / "kopieen" / "eerder.sqlite",
                                                 DatabasePlace::server("host=/geen-server dbname=zurv"), Replace::No,
                                                 out, err);
         },
         "is geen reservekopie van een server"},
    };
    // SQLite ties a connection to its VFS on opening, so this comes before the loop opens its
    // first database.
    FaultVfs::install();
    for (const Case& c : cases) {
        // The distance from the start of the array is the case's index: the first case works in
        // root()/0, the next in root()/1. What one case leaves behind cannot affect another.
        const fs::path caseRoot = root() / std::to_string(&c - cases);
        makeDemoDatabase(caseRoot / "kantoor");
        fs::create_directories(caseRoot / "kopieen");
        // The backup gets a second, fixed name because the first depends on the moment it was
        // made. Both stay in the folder and count in the comparison.
        fs::copy_file(backUp(DatabasePlace(caseRoot / "kantoor"), caseRoot / "kopieen"),
                      caseRoot / "kopieen" / "eerder.sqlite");
        std::ofstream(caseRoot / "notities.txt") << "geen database\n";
        // Taken after all preparation, so that a difference can come from the case alone.
        const auto before = treeOf(caseRoot);

        std::ostringstream err;
        EXPECT_EQ(c.run(caseRoot, err), host::ExitFailure) << c.name;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
        // The first newline must be the last character: for "fout\n" both sides are 4. With empty
        // output both sides wrap to the same largest value, but then the check on the message has
        // already failed.
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << c.name << ": one line, " << err.str();
        // A file the case made itself (the one it then offers) is part of the case, not a change.
        auto after = treeOf(caseRoot);
        // Drops a file from the comparison when it is new and lies directly under the case's
        // folder: "beschadigd.sqlite" goes, a new "kopieen/x.sqlite" stays and fails the test.
        // Files that existed before stay in, so a change to one still shows.
        std::erase_if(after, [&](const auto& file) {
            return !before.count(file.first) && file.first.find('/') == std::string::npos;
        });
        EXPECT_EQ(after, before) << c.name;
    }
}

TEST_F(Backups, TheAutomaticFolderKeepsTheNewestCopiesAndCheckNamesOneOlderThanAWeek) {
    const DatabasePlace place(root() / "kantoor");
    makeDemoDatabase(place.dir);
    // Without any copy a backup is due at once, yet there is no finding about an old one: the two
    // questions have different answers for an empty folder.
    EXPECT_TRUE(host::backup::automaticBackupDue(place, host::backup::Clock::now()));
    EXPECT_FALSE(host::backup::staleBackupFinding(place, host::backup::Clock::now())) << "no copy yet: none to be old";

    // Twelve days of copies at noon from 1 March 2026, keeping ten.
    std::tm noon{};
    // The tm fields count years from 1900 and months from 0, so 2026 becomes 126 and March is 2.
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 2;
    noon.tm_mday = 1;
    noon.tm_hour = 12;
    // A negative value lets mktime work out whether summer time applies. It reads the fields as
    // local time, which is also the time in the expected file names.
    noon.tm_isdst = -1;
    const auto first = host::backup::Clock::from_time_t(std::mktime(&noon));
    const auto day = std::chrono::hours(24);
    std::vector<fs::path> removed;
    for (int i = 0; i < 12; ++i) {
        host::backup::BackupRequest request;
        request.keep = 10;
        // The moment is handed in, so twelve days pass without waiting and the names are known
        // beforehand.
        request.now = first + i * day;
        const auto made = host::backup::makeBackup(place, request);
        // Gathers what the runs cleared away: twelve copies with ten kept means two removed, those
        // of 1 and 2 March.
        removed.insert(removed.end(), made.pruned.begin(), made.pruned.end());
    }
    const auto kept = host::backup::listBackups(*host::backup::automaticBackupFolder(place));
    // The list runs from oldest to newest. ASSERT stops the test here on a wrong size, as front
    // and back may not be called on an empty list.
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front().file.filename(), "zurv-20260303-120000.sqlite");
    EXPECT_EQ(kept.back().file.filename(), "zurv-20260312-120000.sqlite");
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].filename(), "zurv-20260301-120000.sqlite");

    // The loop's last i is 11, so the newest copy is from 12 March at noon.
    const auto last = first + 11 * day;
    EXPECT_EQ(host::backup::lastBackup(place), last);
    // Three hours after the last copy none is due; a full day after it one is.
    EXPECT_FALSE(host::backup::automaticBackupDue(place, last + std::chrono::hours(3)));
    EXPECT_TRUE(host::backup::automaticBackupDue(place, last + day));
    // Six and eight days lie on either side of the week after which a copy counts as old.
    EXPECT_FALSE(host::backup::staleBackupFinding(place, last + 6 * day));
    const auto stale = host::backup::staleBackupFinding(place, last + 8 * day);
    ASSERT_TRUE(stale);
    EXPECT_NE(stale->find("12-03-2026 12:00, ouder dan een week"), std::string::npos) << *stale;

    // Today is long after March 2026: check names the old copy as a finding of the database.
    std::ostringstream out, err;
    EXPECT_EQ(host::checkCommand(place, {}, out, err), host::ExitFailure);
    EXPECT_NE(out.str().find("Database:\n  - De laatste reservekopie is van 12-03-2026"), std::string::npos)
        << out.str();
    // A copy made now settles it.
    backUp(place, std::nullopt);
    std::ostringstream outAfter, errAfter;
    // The exit code is left aside here: what matters is that no line mentions a backup any more.
    host::checkCommand(place, {}, outAfter, errAfter);
    EXPECT_EQ(outAfter.str().find("reservekopie"), std::string::npos) << outAfter.str();
}

TEST_F(Backups, TheUsersSettingSaysHowManyCopiesTheAutomaticFolderKeeps) {
    const DatabasePlace place(root() / "kantoor");
    makeDemoDatabase(place.dir);
    // Sends the user's settings to the test's folder, away from those of whoever runs the tests.
    // The path is process-wide and does not affect QSettings objects that already exist, so it is
    // set before the first backup.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString((root() / "config").string()));
    fs::create_directories(root() / "config" / "Zurv");
    // Two copies to keep. The stream is a temporary and closes at once, so the setting can be read
    // by the first backup.
    std::ofstream(root() / "config" / "Zurv" / "Z2013.conf") << "[Reservekopie]\nBewaren=2\n";
    std::string lastOut;
    for (int i = 0; i < 3; ++i) {
        std::ostringstream out, err;
        ASSERT_EQ(host::backup::backupCommand(place, std::nullopt, out, err), host::ExitOk) << err.str();
        // Keeps the output of the last run: the third copy is the first to exceed the limit of
        // two, so that run reports one removal.
        lastOut = out.str();
    }
    EXPECT_EQ(host::backup::listBackups(*host::backup::automaticBackupFolder(place)).size(), 2u);
    EXPECT_NE(lastOut.find("1 oudere reservekopie(en) verwijderd"), std::string::npos) << lastOut;
    // A folder of the user's own is never cleared.
    for (int i = 0; i < 3; ++i) backUp(place, root() / "stick");
    // Three copies exceed the setting of two, so clearing would show here. Made in quick
    // succession, they must also each get a file of their own instead of overwriting one another.
    EXPECT_EQ(host::backup::listBackups(root() / "stick").size(), 3u);
}

}  // namespace
}  // namespace woning::testing
