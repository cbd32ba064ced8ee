// zurv-host recalc on data it cannot use: a client's own stored values that break the storage
// contract fail that client alone (listed, the first few in full, then counted); a failure of the
// database itself stops the run at once with one message that names the file.
#include "RecalcFixture.h"
#include "engine/Errors.h"
#include "host/HostCommands.h"
#include "host/recalc/RecalcRun.h"
#include "host/schema/DatabasePlace.h"
#include "host/schema/Schema.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace woning::host {
namespace {

using namespace recalctest;
namespace fs = std::filesystem;

// Reads the file in binary mode, so that two calls can be compared byte for byte. A file that
// cannot be opened gives an empty string and no error.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works on SQLite unless a derived fixture passes another backend. The tests that need a database
// file, or a value that only SQLite lets into a column, use it as it is.
struct RecalcFailures : Recalc {
    explicit RecalcFailures(testing::Backend backend = testing::Backend::Sqlite) : Recalc(backend) {}
    // A client with a row in every table and host totals the module wrote before (777), so that a
    // refused run shows as figures left as they were.
    int filledClient(const char* name) {
        const int id = client(name);
        // The figures make the outcome easy to check: a dwelling of 300,000 held for the whole
        // year gives 1,800, which is 0.6%, and the cost of 9,000 below brings the total to -7,200.
        // The stored rental value of 1 is wrong on purpose, so that a recalculation shows.
        dwelling(id, "Kerkstraat 1", 1, real(300'000), real(100), text("2013-01-01"), text("2013-12-31"), real(1));
        cost(id, 1, 200'000, 9'000);
        suite.exec(
            "INSERT INTO Woningalg (ID, AANDEELBELPL, KAPITAALVERZ, EW_SCHULD_NIEUW, AANDEEL_EW_NIEUW) "
            "VALUES (?, 100, 0, 100000, 100)",
            {whole(id)});
        suite.exec("INSERT INTO TotWoning (ID) VALUES (?)", {whole(id)});
        suite.exec("INSERT INTO B_Totalen (ID, WONING, Aftrek_EWschuld) VALUES (?, 777, 777)", {whole(id)});
        return id;
    }
    // Taken before and after a run, and compared as one string, so a change in any column it
    // contains is noticed without naming that column.
    std::string rowsOf(int id) { return dump(*suite.database(), "ID = ?", id); }
};

// The failures whose data both backends can hold.
struct RecalcFailuresOnBackends : RecalcFailures, ::testing::WithParamInterface<testing::Backend> {
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used this
    // early; the backend is needed here because the base class takes it in its constructor.
    RecalcFailuresOnBackends() : RecalcFailures(GetParam()) {}
    void SetUp() override { WONING_REQUIRE_BACKEND(GetParam()); }
};

TEST_F(RecalcFailures, AStoredValueOutsideTheContractFailsItsClientAloneAndNamesTheColumn) {
    const struct {
        const char* name;
        const char* table;
        const char* column;
        Value stored;
        const char* message;
    } cases[] = {
        // '300.000' would do no harm: SQLite stores a text that reads as a number as that number.
        {"WOZ met punten en komma", "Woning", "WOZ", text("300.000,00"),
         "Ongeldige opgeslagen waarde '300.000,00' in tabel Woning, kolom WOZ"},
        {"WOZ oneindig", "Woning", "WOZ", real(std::numeric_limits<double>::infinity()), "in tabel Woning, kolom WOZ"},
        {"WOZ als lege tekst", "Woning", "WOZ", text(""), "waarde '' in tabel Woning, kolom WOZ"},
        {"percentage als woord", "Woning", "PERC_GERECHT", text("half"), "'half' in tabel Woning, kolom PERC_GERECHT"},
        {"datum met jaar in twee cijfers", "Woning", "VAN", text("1-7-13"),
         "'1-7-13' in tabel Woning, kolom VAN, cliënt"},
        {"datum die niet bestaat", "Woning", "TOT", text("2013-02-30"), "'2013-02-30' in tabel Woning, kolom TOT"},
        {"datum als getal", "Woning", "TOT", real(41455), "in tabel Woning, kolom TOT"},
        {"datum als lege tekst", "Woning", "VAN", text(""), "'' in tabel Woning, kolom VAN"},
        {"categorie als woord", "Woning", "CAT", text("een"), "'een' in tabel Woning, kolom CAT"},
        {"schuld in Nederlandse notatie", "Woningaftr", "SALDO", text("200.000,00"),
         "'200.000,00' in tabel Woningaftr, kolom SALDO"},
        {"kosten met eenheid", "Woningaftr", "KOSTEN", text("8000 euro"),
         "'8000 euro' in tabel Woningaftr, kolom KOSTEN"},
        {"kosten buiten bereik", "Woningaftr", "KOSTEN", real(1e300), "in tabel Woningaftr, kolom KOSTEN"},
        {"kostencategorie als woord", "Woningaftr", "CAT", text("drie"), "'drie' in tabel Woningaftr, kolom CAT"},
        // A category that is no whole number, or none beside amounts, would leave the line out
        // of every total without a word.
        {"kostencategorie met breuk", "Woningaftr", "CAT", real(1.5), "'1.5' in tabel Woningaftr, kolom CAT"},
        {"negatieve kostencategorie", "Woningaftr", "CAT", real(-1), "'-1' in tabel Woningaftr, kolom CAT"},
        {"lege kostencategorie naast bedragen", "Woningaftr", "CAT", empty,
         "Lege categorie in tabel Woningaftr, kolom CAT"},
        {"woningcategorie met breuk", "Woning", "CAT", real(1.5), "'1.5' in tabel Woning, kolom CAT"},
        {"aandeel als woord", "Woningalg", "AANDEELBELPL", text("half"),
         "'half' in tabel Woningalg, kolom AANDEELBELPL"},
        {"bedrag buiten bereik", "Woningalg", "KAPITAALVERZ", real(1e300), "in tabel Woningalg, kolom KAPITAALVERZ"},
        {"invoer van de bijleenregeling", "Woningalg", "EW_SCHULD_NIEUW", text("veel"),
         "'veel' in tabel Woningalg, kolom EW_SCHULD_NIEUW"},
    };
    for (const auto& c : cases) {
        const int good = filledClient("goed");
        const int bad = filledClient(c.name);
        suite.exec(std::string("UPDATE ") + c.table + " SET " + c.column + " = ? WHERE ID = ?", {c.stored, whole(bad)});
        const std::string before = rowsOf(bad);

        const Output result = recalc({good, bad});
        EXPECT_EQ(result.exitCode, ExitFailure) << c.name;
        const std::vector<std::string> lines = messageLines(result.err);
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << result.err;
        EXPECT_EQ(lines[0].rfind("zurv-host recalc: klant " + std::to_string(bad) + ": ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << c.name << ": " << lines[0];
        EXPECT_NE(lines[0].find(", cliënt " + std::to_string(bad)), std::string::npos) << c.name << ": " << lines[0];
        EXPECT_EQ(rowsOf(bad), before) << c.name;
        EXPECT_EQ(number("SELECT WONING FROM B_Totalen WHERE ID = ?", good), 1'800 - 9'000) << c.name;
        EXPECT_NE(result.out.find("Herberekend: 1 van 2 klanten"), std::string::npos) << c.name << ": " << result.out;
    }
}

// Typed as 01-06-13 after 01-07-13 and stored by another program: a negative notional rental value
// would lower the client's income.
TEST_P(RecalcFailuresOnBackends, AReversedPeriodFailsItsClientAndOneDayPasses) {
    const int reversed = filledClient("omgekeerd");
    dwelling(reversed, "Dorpsweg 8", 1, real(300'000), real(100), text("2013-07-01"), text("2013-06-01"), real(0));
    const int beforeTheYear = filledClient("geen begindatum");
    // There is no VAN to compare with here, but a TOT of 31 December 2012 lies before 2013 and
    // must be refused with the same message.
    dwelling(beforeTheYear, "Dijk 2", 1, real(300'000), real(100), empty, text("2012-12-31"), real(0));
    const int oneDay = filledClient("een dag");
    dwelling(oneDay, "Plein 3", 1, real(300'000), real(100), text("2013-06-01"), text("2013-06-01"), real(0));
    const std::string reversedBefore = rowsOf(reversed);
    const std::string beforeTheYearBefore = rowsOf(beforeTheYear);

    // An empty list of IDs stands for all clients. One failed client is enough for the failure
    // exit code, even though the client with the period of one day passes.
    const Output result = recalc({});
    EXPECT_EQ(result.exitCode, ExitFailure);
    const std::vector<std::string> lines = messageLines(result.err);
    ASSERT_EQ(lines.size(), 2u) << result.err;
    // The whole line is compared: dates stored as year-month-day are shown to the user with the
    // day first.
    EXPECT_EQ(lines[0], "zurv-host recalc: klant " + std::to_string(reversed) +
                            ": Woning: De datum T/M kan niet voor de datum VAN liggen (woning 'Dorpsweg 8': VAN "
                            "01-07-2013, TOT 01-06-2013)");
    EXPECT_NE(lines[1].find("klant " + std::to_string(beforeTheYear) + ": Woning: De datum T/M kan niet voor"),
              std::string::npos)
        << lines[1];
    EXPECT_EQ(rowsOf(reversed), reversedBefore);
    EXPECT_EQ(rowsOf(beforeTheYear), beforeTheYearBefore);
    // One day of a yearly 1,800 is 1,800 / 365 = 4.93, and 4 is stored: the fraction is dropped,
    // since rounding would give 5.
    EXPECT_EQ(number("SELECT FORFAIT FROM Woning WHERE OMSCHRIJVING = 'Plein 3' AND ID = ?", oneDay), 4);
}

TEST_F(RecalcFailures, ManyFailingClientsAreListedFirstInFullThenCounted) {
    std::vector<int> bad;
    const int firstGood = filledClient("goed");
    // Thirteen failures are three more than are shown in full: 10 lines and one line for the other
    // 3 make the 11 expected below. With the good clients before and after them the run covers 15.
    for (int i = 0; i < 13; ++i) {
        bad.push_back(filledClient("fout"));
        suite.exec("UPDATE Woningaftr SET KOSTEN = 'veel' WHERE ID = ?", {whole(bad.back())});
    }
    const int lastGood = filledClient("goed");

    const Output result = recalc({});
    EXPECT_EQ(result.exitCode, ExitFailure);
    const std::vector<std::string> lines = messageLines(result.err);
    ASSERT_EQ(lines.size(), 11u) << result.err;
    // The messages come in the order in which the clients were added, so line i belongs to bad[i].
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_EQ(lines[i].rfind("zurv-host recalc: klant " + std::to_string(bad[i]) + ": totalen aftrekposten: ", 0),
                  0u)
            << lines[i];
    EXPECT_EQ(lines[10], "zurv-host recalc: nog 3 klanten mislukt, niet afzonderlijk getoond");
    EXPECT_NE(result.out.find("Herberekend: 2 van 15 klanten"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("mislukt: 13"), std::string::npos) << result.out;
    // The last good client comes after all the failures, so the limit on messages must not stop
    // the work itself.
    for (int good : {firstGood, lastGood}) EXPECT_EQ(number("SELECT WONING FROM B_Totalen WHERE ID = ?", good), -7'200);
}

// Only a user without the right to write the file meets it as read-only; root writes any file, so
// as root the program runs as the user nobody, in a directory that user may write (SQLite keeps
// its WAL index beside the file), as an office's copy from a read-only share would be.
TEST_F(RecalcFailures, AReadOnlyDatabaseGivesOneMessageNamingTheFile) {
    for (int i = 0; i < 5; ++i) filledClient("klant");
    const fs::path file = suite.dir() / DatabaseFileName;
    // Moves what is still in the write-ahead log into the database file and empties the log. The
    // bytes read next then hold all the data, and a later checkpoint has nothing to move that
    // would change them.
    suite.database()->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string bytes = bytesOf(file);
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // Stays empty when the test does not run as root; the mode set above is then enough to keep
    // the program from writing.
    std::function<void()> asOtherUser;
    if (::geteuid() == 0) {
        constexpr uid_t nobody = 65534;
        ASSERT_EQ(::chown(suite.dir().c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(suite.dir().c_str(), 0755), 0);
        // Another user must be able to pass through each folder above the database. Otherwise the
        // program would fail on the path and not on the read-only file, and the test would be
        // about something else.
        for (fs::path dir = suite.dir().parent_path(); dir != dir.root_path(); dir = dir.parent_path()) {
            struct stat info {};
            ASSERT_EQ(::stat(dir.c_str(), &info), 0);
            ASSERT_TRUE(info.st_mode & S_IXOTH) << dir << " is closed to other users";
        }
        // Meant for the child process, since it gives up root for good. The group goes first:
        // after setuid the process no longer has the right to change it. _exit leaves at once,
        // without the exit handlers copied from the test, and 99 cannot be taken for the expected
        // exit code.
        asOtherUser = [] {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(99);
        };
    }

    const Output result = runProgram({"recalc", QString::fromStdString(suite.dir().string())},
                                     QProcessEnvironment::systemEnvironment(), asOtherUser);
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(result.exitCode, ExitFailure) << result.err;
    const std::vector<std::string> lines = messageLines(result.err);
    ASSERT_EQ(lines.size(), 1u) << result.err;
    EXPECT_EQ(lines[0].rfind("zurv-host recalc: afgebroken: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("alleen-lezen"), std::string::npos) << lines[0];
    // A run that is broken off must not print a summary, as that would read like a result.
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(bytesOf(file), bytes);
}

// SQLite's write lock is about the whole file, so the run stops at once; on a server a lock is
// about rows, and the run leaves the one client out (RecalcServerLocksTest.cpp).
TEST_F(RecalcFailures, ALockHeldPastTheBusyTimeoutGivesOneMessageNamingTheFile) {
    for (int i = 0; i < 5; ++i) filledClient("klant");
    const std::string before = dumpAll();
    auto other = engine::Database::open(suite.dir() / DatabaseFileName);
    // IMMEDIATE takes the write lock now and not at the first write, so the lock is certainly held
    // when the run starts.
    other->exec("BEGIN IMMEDIATE");

    // A short wait keeps the test quick. The variable is removed right after the run, so that it
    // does not reach other tests.
    setenv("ZURV_RECALC_BUSY_MILLISECONDS", "50", 1);
    const Output result = recalc({});
    unsetenv("ZURV_RECALC_BUSY_MILLISECONDS");
    other->exec("ROLLBACK");

    expectStoppedByALock(result, (suite.dir() / DatabaseFileName).string(), 5);
    EXPECT_EQ(dumpAll(), before);

    // A value that is not a number is refused as wrong use, not replaced by a default. The lock
    // has been released by now, so it cannot be the cause of this failure.
    setenv("ZURV_RECALC_BUSY_MILLISECONDS", "kort", 1);
    const Output refused = recalc({});
    unsetenv("ZURV_RECALC_BUSY_MILLISECONDS");
    EXPECT_EQ(refused.exitCode, ExitUsage);
    EXPECT_NE(refused.err.find("ZURV_RECALC_BUSY_MILLISECONDS"), std::string::npos) << refused.err;
}

TEST_F(RecalcFailures, AFileThatHoldsNoSuiteDatabaseGivesOneMessageNamingIt) {
    // SQLite itself takes a file of zero bytes for a new, empty database and would open it without
    // complaint, so the command has to notice that case separately.
    const struct {
        const char* name;
        std::string bytes;
        const char* condition;
    } cases[] = {
        {"geen database", std::string(4096, 'x'), "is beschadigd of geen database"},
        {"leeg bestand", "", "is leeg"},
    };
    for (const auto& c : cases) {
        const fs::path dir = suite.dir() / "kopie";
        fs::create_directories(dir);
        const fs::path file = dir / DatabaseFileName;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;

        std::ostringstream out, err;
        // Called within the test process with streams of its own, unlike the runs above that go
        // through the program.
        EXPECT_EQ(recalcCommand(dir, {}, out, err), ExitFailure) << c.name;
        const std::vector<std::string> lines = messageLines(err.str());
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << err.str();
        EXPECT_EQ(lines[0].rfind("zurv-host recalc: afgebroken: database ", 0), 0u) << c.name << ": " << lines[0];
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << c.name << ": " << lines[0];
        EXPECT_NE(lines[0].find(c.condition), std::string::npos) << c.name << ": " << lines[0];
        // The file must stay as it was, the empty one included: no tables may be created in it on
        // the way to the message.
        EXPECT_EQ(bytesOf(file), c.bytes) << c.name;
        EXPECT_TRUE(out.str().empty()) << c.name;
        // Removes the whole folder, so that files SQLite may have put beside the database do not
        // reach the next case.
        fs::remove_all(dir);
    }
}

// Failures of the database in the middle of a run: the groups committed before stay, no client
// after the failure is tried, and none is reported as a client's failure.
TEST_F(RecalcFailures, ADatabaseFailureInTheMiddleOfARunStopsItAtOnce) {
    // Records the clients reported as failed and lets a case step in after a commit, which is the
    // moment between two groups.
    struct Observer : RecalcObserver {
        void started(std::size_t) override {}
        void clientFailed(std::int64_t id, const std::string&) override { failed.push_back(id); }
        void groupCommitted(const RecalcCounts& counts) override {
            // Only the first case sets onCommit, and calling an empty std::function throws.
            if (onCommit) onCommit(counts);
        }
        std::vector<std::int64_t> failed;
        std::function<void(const RecalcCounts&)> onCommit;
    };
    // In the first case groups of 3 are used and the lock is taken after the first commit, so
    // exactly 3 clients are done. In the second the group of 1000 is larger than the 200 clients,
    // so all the work is in one transaction and nothing is committed when it fails.
    const struct {
        const char* name;
        std::size_t groupSize;
        const char* condition;
        std::size_t committed;
        std::function<void(engine::Database& run, engine::Database& other, Observer& observer)> arrange;
    } cases[] = {
        {"een ander programma neemt het slot tussen twee groepen", 3, "vergrendeld", 3,
         [](engine::Database& run, engine::Database& other, Observer& observer) {
             // Without a short timeout the run would wait for a lock that this same thread holds
             // and cannot release meanwhile.
             run.exec("PRAGMA busy_timeout = 20");
             observer.onCommit = [&other](const RecalcCounts& counts) {
                 // This takes the lock once: the next group cannot commit, so no second call
                 // follows.
                 if (counts.done == 3) other.exec("BEGIN IMMEDIATE");
             };
         }},
        {"de database is vol", 1000, "vol", 0,
         [](engine::Database& run, engine::Database&, Observer&) {
             // As large as it is now: the first rows that need a new page find no room.
             run.exec("PRAGMA max_page_count = 1");
         }},
    };
    for (const auto& c : cases) {
        // A new database for each case, so that a lock, a size limit or recalculated rows from one
        // cannot touch the other.
        testing::SuiteDatabase fresh;
        std::vector<std::int64_t> ids;
        // The case of the full database needs more new rows than fit in the room left in existing
        // pages; with only a few clients it might not run out.
        for (int i = 0; i < 200; ++i) {
            const int id = fresh.addClient("klant");
            ids.push_back(id);
            // The rental value of 1 serves as a mark: a recalculated client gets 1,800, so the
            // rows that differ from 1 are those whose group was committed.
            fresh.exec(
                "INSERT INTO Woning (ID, CAT, OMSCHRIJVING, WOZ, PERC_GERECHT, VAN, TOT, FORFAIT) VALUES "
                "(?, 1, 'Kerkstraat 1', 300000, 100, '2013-01-01', '2013-12-31', 1)",
                {whole(id)});
        }
        const fs::path file = fresh.dir() / DatabaseFileName;
        auto run = engine::Database::open(file);
        auto other = engine::Database::open(file);
        Observer observer;
        c.arrange(*run, *other, observer);

        RecalcOptions options;
        options.groupSize = c.groupSize;
        try {
            recalcClients(*run, ids, options, observer);
            // Reached only when nothing was thrown; without this line a run that ignored the
            // failure would pass.
            ADD_FAILURE() << c.name << ": the run went to its end";
        } catch (const RecalcAborted& aborted) {
            const std::string what = aborted.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.condition), std::string::npos) << c.name << ": " << what;
            EXPECT_EQ(aborted.counts().done, c.committed) << c.name;
        }
        // In the first case the other connection still holds its lock here; in the second it never
        // began a transaction, and a ROLLBACK would be an error.
        if (other->inTransaction()) other->exec("ROLLBACK");
        EXPECT_TRUE(observer.failed.empty()) << c.name << ": " << observer.failed.size() << " reported";
        // Each client has one dwelling, so the number of changed rows must equal the count that
        // the exception carried.
        EXPECT_EQ(fresh.queryInt("SELECT COUNT(*) FROM Woning WHERE FORFAIT <> 1"),
                  static_cast<std::int64_t>(c.committed))
            << c.name;
    }
}

// A write the database refuses for one client sends its group client by client; the database
// then fails as a whole (here it becomes read-only under the run). That is not each remaining
// client's failure: the run stops with one message, lists only the refused client, and keeps
// nothing of the group.
TEST_P(RecalcFailuresOnBackends, ADatabaseFailureAfterTheGroupWentClientByClientStopsTheRun) {
    struct Observer : RecalcObserver {
        void started(std::size_t) override {}
        void clientFailed(std::int64_t id, const std::string&) override {
            failed.push_back(id);
            if (failed.size() == 1) afterFirstFailure();
        }
        void groupCommitted(const RecalcCounts&) override {}
        std::vector<std::int64_t> failed;
        std::function<void()> afterFirstFailure;
    };
    const int refused = filledClient("geweigerd");
    const std::string refusedId = std::to_string(refused);
    if (suite.onServer())
        suite.exec("ALTER TABLE B_Totalen ADD CONSTRAINT blokkeer CHECK (ID <> " + refusedId + ") NOT VALID");
    else
        suite.exec("CREATE TRIGGER blokkeer BEFORE UPDATE ON B_Totalen WHEN NEW.ID = " + refusedId +
                   " BEGIN SELECT RAISE(ABORT, 'B_Totalen is op slot'); END");
    std::vector<std::int64_t> ids{refused};
    for (int i = 0; i < 4; ++i) ids.push_back(filledClient("klant"));
    const std::string before = dumpAll();

    auto run = openSuiteDatabase(place());
    Observer observer;
    // Asked between two clients, outside any client's savepoint, so it holds for the rest of the
    // group's transaction.
    observer.afterFirstFailure = [&] {
        run->exec(suite.onServer() ? "SET TRANSACTION READ ONLY" : "PRAGMA query_only = 1");
    };
    try {
        recalcClients(*run, ids, RecalcOptions{}, observer);
        ADD_FAILURE() << "the run went to its end";
    } catch (const RecalcAborted& aborted) {
        const std::string what = aborted.what();
        EXPECT_NE(what.find("bij klant " + std::to_string(ids[1]) + ": database "), std::string::npos) << what;
        EXPECT_NE(what.find("alleen-lezen"), std::string::npos) << what;
        EXPECT_EQ(aborted.counts().done, 0u);
        EXPECT_EQ(aborted.counts().failed, 0u) << "no client of a group that was not kept counts";
    }
    EXPECT_EQ(observer.failed, std::vector<std::int64_t>{refused});
    run.reset();
    EXPECT_EQ(dumpAll(), before);
}

// Runs the TEST_P tests above once for each backend, with the backend's name in the name of the
// test.
INSTANTIATE_TEST_SUITE_P(Backends, RecalcFailuresOnBackends,
                         ::testing::Values(testing::Backend::Sqlite, testing::Backend::Postgres), testing::backendName);

}  // namespace
}  // namespace woning::host
