#include "engine/Errors.h"
#include "engine/Session.h"
#include "support/EngineTables.h"
#include "support/FaultVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace woning::engine {
namespace {

using testing::sqlCount;
using woning::testing::FaultVfs;
using woning::testing::TempAlias;

// A second program's connection to the same file, holding the write lock while it is told to.
class OtherProgram {
public:
    explicit OtherProgram(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OtherProgram() { sqlite3_close_v2(db_); }
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

private:
    sqlite3* db_ = nullptr;
};

// A post that meets another program's write lock waits for the busy timeout, then fails with an
// engine error naming the lock; the dataset stays in its edit with every typed value, and the
// same post succeeds once the lock is gone. The wait shows as the busy handler's retries of the
// write lock, counted by the test's file system shim: a count, so a slow machine cannot fail it.
TEST(DatasetDurabilityTest, PostAgainstAHeldLockFailsKeepingTheEditThenSucceeds) {
    enum class Start { Edit, Append };
    FaultVfs& shim = FaultVfs::install();
    for (Start start : {Start::Edit, Start::Append}) {
        const char* name = start == Start::Edit ? "edit" : "append";
        TempAlias alias;
        testing::createClientTables(alias);
        Dataset ds("Tbl_WoningInkomsten");
        testing::openDwellings(ds);
        start == Start::Edit ? ds.edit() : ds.append();
        ds.fieldByName("ID").setValue(Value(std::int64_t{7}));
        ds.fieldByName("OMSCHRIJVING").setText("Getypt");
        ds.fieldByName("WOZ").setText("99000");
        const DatasetState typedState = ds.state();

        OtherProgram other(alias.databaseFile());
        other.exec("BEGIN IMMEDIATE");
        // Armed beyond reach, the shim only counts the lock operations of the post.
        shim.arm(FaultVfs::Operation::ShmLock, std::numeric_limits<int>::max(), SQLITE_IOERR);
        try {
            ds.post();
            ADD_FAILURE() << name << ": the post went through a held lock";
        } catch (const EngineError& e) {
            // Said in Dutch with what to do, SQLite's own words beside it for a support desk.
            EXPECT_NE(std::string(e.what()).find("de database is bezet doordat een andere werkplek erin schrijft"),
                      std::string::npos)
                << name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("(database is locked)"), std::string::npos) << name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("Woning"), std::string::npos) << name << ": " << e.what();
        }
        const int locksWhileHeld = shim.seen();
        shim.disarm();
        EXPECT_EQ(ds.state(), typedState) << name;
        EXPECT_TRUE(ds.isModified()) << name;
        EXPECT_EQ(ds.fieldByName("ID").asInteger(), 7) << name;
        EXPECT_EQ(ds.fieldByName("OMSCHRIJVING").asText(), "Getypt") << name;
        EXPECT_EQ(ds.fieldByName("WOZ").asCurrency(), Currency::fromWhole(99000)) << name;

        other.exec("ROLLBACK");
        shim.arm(FaultVfs::Operation::ShmLock, std::numeric_limits<int>::max(), SQLITE_IOERR);
        ds.post();
        const int locksWhenFree = shim.seen();
        shim.disarm();
        // SQLite's busy handler retries a dozen times in its first second and every 100 ms after;
        // a post that gave up at once would take the lock about as often as a free one.
        EXPECT_GT(locksWhileHeld, locksWhenFree + 10)
            << name << ": no busy wait (" << locksWhileHeld << " lock operations held, " << locksWhenFree << " free)";
        EXPECT_EQ(ds.state(), DatasetState::Browse) << name;
        EXPECT_EQ(sqlCount(*alias.database(), "SELECT COUNT(*) FROM Woning WHERE ID = 7 AND OMSCHRIJVING = 'Getypt'"),
                  1)
            << name;
    }
}

// What a post reported as done survives the process being killed right after: a child posts rows
// and reports each one after post() returned; the parent kills it without warning and then finds
// every reported row in the file.
TEST(DatasetDurabilityTest, ReportedPostsSurviveAKilledProcess) {
    TempAlias alias;
    testing::createClientTables(alias);
    Session::instance().reset();

    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reports[0]);
        try {
            Dataset ds("Tbl_WoningInkomsten");
            testing::openDwellings(ds);
            for (std::int32_t n = 1000;; ++n) {
                ds.append();
                ds.fieldByName("ID").setValue(Value(std::int64_t{n}));
                ds.fieldByName("OMSCHRIJVING").setText("Rij " + std::to_string(n));
                ds.post();
                if (write(reports[1], &n, sizeof n) != sizeof n) _exit(2);
            }
        } catch (...) {
            _exit(1);
        }
    }
    close(reports[1]);
    std::set<std::int32_t> reported;
    std::int32_t n = 0;
    while (reported.size() < 40 && read(reports[0], &n, sizeof n) == sizeof n) reported.insert(n);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(reports[0], &n, sizeof n) == sizeof n) reported.insert(n);
    close(reports[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
    ASSERT_GE(reported.size(), 40u);

    Session::instance().reset();
    auto db = alias.database();
    EXPECT_EQ(std::get<std::string>(testing::sqlValue(*db, "PRAGMA integrity_check")), "ok");
    Statement st = db->prepare("SELECT COUNT(*) FROM Woning WHERE ID = ?1 AND OMSCHRIJVING = ?2");
    for (std::int32_t id : reported) {
        st.reset();
        st.bind(1, Value(std::int64_t{id}));
        st.bind(2, Value("Rij " + std::to_string(id)));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(std::get<std::int64_t>(st.column(0)), 1) << "reported row " << id << " is lost";
    }
}

}  // namespace
}  // namespace woning::engine
