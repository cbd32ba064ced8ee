/*
 * Checks what callers of Database::prepareCached can rely on when a text is asked for again: after
 * the earlier Statement left its scope, while that one is still running, after another connection
 * altered the table, and after a preparation that failed. The inner blocks matter, since the end
 * of a Statement's scope is what frees it for the next user. The last test follows statement
 * starts through a trace callback.
 */
#include "engine/Database.h"
#include "engine/Errors.h"
#include "support/TempAlias.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace woning::engine {
namespace {

using testing::TempAlias;

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        alias_.exec("CREATE TABLE T (A INTEGER, B TEXT); INSERT INTO T VALUES (1, 'een'), (2, 'twee'), (3, 'drie');");
        db_ = alias_.database();
    }

    static constexpr const char* ByMinimum = "SELECT A FROM T WHERE A >= ?1 ORDER BY A";

    TempAlias alias_;
    // Declared after alias_, so this reference is released before the alias is destroyed.
    std::shared_ptr<Database> db_;
};

TEST_F(StatementCacheTest, AStatementComesBackResetWithItsBindingsCleared) {
    const void* id = nullptr;
    {
        Statement st = db_->prepareCached(ByMinimum);
        id = st.id();
        st.bind(1, Value(std::int64_t{2}));
        ASSERT_TRUE(st.step());
        EXPECT_EQ(std::get<std::int64_t>(st.column(0)), 2);
        // Left in the middle of its rows.
    }
    Statement again = db_->prepareCached(ByMinimum);
    EXPECT_EQ(again.id(), id) << "the same text must not be prepared again";
    // An unbound parameter is null, and A >= NULL holds for no row: a stale binding of 2 would
    // give rows, a statement not reset would go on at 3.
    EXPECT_FALSE(again.step());
}

TEST_F(StatementCacheTest, UsersOfOneTextAtOnceEachGetTheirOwn) {
    Statement outer = db_->prepareCached(ByMinimum);
    outer.bind(1, Value(std::int64_t{1}));
    std::vector<std::int64_t> seen;
    while (outer.step()) {
        seen.push_back(std::get<std::int64_t>(outer.column(0)));
        Statement inner = db_->prepareCached(ByMinimum);
        // outer is still between two of its rows here; sharing its statement would rebind ?1 to 3
        // under the running loop, and seen would not become 1, 2, 3.
        EXPECT_NE(inner.id(), outer.id());
        inner.bind(1, Value(std::int64_t{3}));
        ASSERT_TRUE(inner.step());
        EXPECT_EQ(std::get<std::int64_t>(inner.column(0)), 3);
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(StatementCacheTest, ACachedStatementFollowsASchemaChangeOfAnotherConnection) {
    { Statement warm = db_->prepareCached("SELECT * FROM T ORDER BY A"); }
    auto other = Database::open(alias_.databaseFile());
    other->exec("ALTER TABLE T ADD COLUMN C TEXT DEFAULT 'nieuw'");
    Statement st = db_->prepareCached("SELECT * FROM T ORDER BY A");
    ASSERT_TRUE(st.step());
    // Fatal on a mismatch, because column(2) exists only once the added column is seen.
    ASSERT_EQ(st.columnCount(), 3);
    EXPECT_EQ(std::get<std::string>(st.column(2)), "nieuw");
}

TEST_F(StatementCacheTest, AFaultyTextIsAnEngineErrorEveryTime) {
    // The second attempt shows that the first failure left nothing behind that would be handed out
    // as a usable statement.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            db_->prepareCached("SELECT * FROM nowhere");
            ADD_FAILURE() << "no error at attempt " << attempt;
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find("no such table: nowhere"), std::string::npos) << e.what();
        }
    }
}

TEST_F(StatementCacheTest, TraceReportsEveryStatementStartedUntilStopped) {
    std::vector<std::string> started;
    db_->traceStatements([&](std::string_view sql) { started.emplace_back(sql); });
    for (int run = 0; run < 2; ++run) {
        Statement st = db_->prepareCached(ByMinimum);
        st.bind(1, Value(std::int64_t{1}));
        // Stepping over three rows is still one start, so each run adds one entry.
        while (st.step()) {
        }
    }
    db_->exec("UPDATE T SET B = 'drie' WHERE A = 3");
    db_->traceStatements({});
    {
        Statement after = db_->prepareCached(ByMinimum);
        after.step();
    }
    // The text is reported with ?1 in place, not the bound value, and the run after the callback
    // was emptied adds nothing.
    EXPECT_EQ(started, (std::vector<std::string>{ByMinimum, ByMinimum, "UPDATE T SET B = 'drie' WHERE A = 3"}));
}

}  // namespace
}  // namespace woning::engine
