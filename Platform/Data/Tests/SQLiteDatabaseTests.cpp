/*
 * Checks that prepared statements are reused by their SQL text. Letting go of a statement leaves
 * it idle with its connection, and the next prepare of the same text takes it back, reset and
 * unbound. The tests observe this from outside by counting the statements SQLite lists for the
 * connection: an unchanged count means reuse, a higher one a new compilation. They also cover
 * schema changes, the cap on idle statements, and closing with statements idle or still held.
 */
#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Data/SQLiteStatementPool.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace cd {
namespace {

// A connection to a fresh in-memory database holding t(x) = 1, 2, 3.
std::unique_ptr<SQLiteDatabase> openNumbers() {
    // ADD_FAILURE records the problem without leaving the function, which has to return a value.
    // The result may be null, so each caller asserts it before use.
    ns::ErrorPtr error;
    auto database = SQLiteDatabase::open(":memory:", true, &error);
    if (!database || !database->execute("CREATE TABLE t(x)", &error) ||
        !database->execute("INSERT INTO t VALUES (1), (2), (3)", &error))
        ADD_FAILURE() << "no test database: " << (error ? error->localizedDescription().UTF8String() : "");
    return database;
}

// Every statement the connection holds, in use or idle.
int statementsOn(const SQLiteDatabase& database) {
    int count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(database.handle(), nullptr); s; s = sqlite3_next_stmt(database.handle(), s))
        ++count;
    return count;
}

ns::Integer firstInteger(SQLiteDatabase& database, const std::string& sql) {
    // The statement is let go on return, so a successful call leaves it idle for the next one of
    // the same text. A failed prepare and an empty result both give -1.
    auto statement = database.prepare(sql, nullptr);
    return statement && statement->step(nullptr) ? statement->integerAt(0) : -1;
}

TEST(SQLiteStatementReuse, SameTextWhileInUseGivesIndependentStatements) {
    auto database = openNumbers();
    ASSERT_TRUE(database);
    const std::string sql = "SELECT x FROM t ORDER BY x";
    // Setting up the table may already have left idle statements, so the counts below are relative
    // to this one.
    const int idleBefore = statementsOn(*database);
    auto first = database->prepare(sql, nullptr);
    // Two steps put the first statement on x = 2. The second must then start at x = 1, which a
    // shared cursor could not do.
    ASSERT_TRUE(first->step(nullptr));
    ASSERT_TRUE(first->step(nullptr));
    auto second = database->prepare(sql, nullptr);
    ASSERT_NE(first.get(), second.get());
    ASSERT_TRUE(second->step(nullptr));
    EXPECT_EQ(second->integerAt(0), 1) << "the second statement starts from the first row";
    EXPECT_EQ(first->integerAt(0), 2) << "the first one keeps its place";
    EXPECT_EQ(statementsOn(*database), idleBefore + 2);

    // Both go back; the next two of the same text are those two again.
    first.reset();
    second.reset();
    auto again = database->prepare(sql, nullptr);
    auto againToo = database->prepare(sql, nullptr);
    // Two prepares after two releases add nothing to the count, so both idle statements of one
    // text were kept, not just the last.
    EXPECT_EQ(statementsOn(*database), idleBefore + 2);
    ASSERT_TRUE(again->step(nullptr) && againToo->step(nullptr));
    EXPECT_EQ(again->integerAt(0), 1);
    EXPECT_EQ(againToo->integerAt(0), 1);
}

// However a statement was left (values bound, a row in hand, an error), the
// next prepare of its text gets it back with no row and nothing bound.
TEST(SQLiteStatementReuse, ReusedStatementCarriesNoOldBindingsOrRows) {
    struct Case {
        const char* name;
        const char* sql;
        // The table has three rows: 0 steps leave the statement untouched, 2 stop in the middle,
        // and 4 go one past the last row.
        int stepsBeforeRelease;
        bool failsOnFirstRow;
    };
    const Case cases[] = {
        {"bound, never stepped", "SELECT ?1, x FROM t ORDER BY x", 0, false},
        {"bound, in the middle of its rows", "SELECT ?1, x FROM t ORDER BY x", 2, false},
        {"bound, stepped past the end", "SELECT ?1, x FROM t ORDER BY x", 4, false},
        // abs() of the smallest integer overflows on the row where x is 1.
        {"bound, failed on its first row", "SELECT ?1, abs(-9223372036854775807 - x) FROM t ORDER BY x", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto database = openNumbers();
        ASSERT_TRUE(database);
        {
            auto used = database->prepare(c.sql, nullptr);
            ASSERT_TRUE(used);
            used->bind(1, ns::Id("old value"));
            // The results are ignored because one case is meant to fail here. The end of the block
            // then lets the statement go in whatever state it is.
            for (int i = 0; i < c.stepsBeforeRelease; ++i) used->step(nullptr);
        }
        // Counted after the release, so the idle statement is included and an equal count below
        // proves that it was taken back.
        const int before = statementsOn(*database);
        auto reused = database->prepare(c.sql, nullptr);
        EXPECT_EQ(statementsOn(*database), before) << "no new statement was compiled";
        ns::ErrorPtr error;
        const bool hasRow = reused->step(&error);
        if (c.failsOnFirstRow) {
            EXPECT_FALSE(hasRow);
            EXPECT_TRUE(error) << "the same failure again, not a stale row";
            continue;
        }
        ASSERT_TRUE(hasRow);
        // An unbound parameter reads as NULL in SQLite. Resetting a statement does not clear its
        // bindings, so they have to be cleared separately for this to hold.
        EXPECT_TRUE(reused->isNull(0)) << "the old binding is gone";
        EXPECT_EQ(reused->integerAt(1), 1) << "the rows start again from the first";
    }
}

TEST(SQLiteStatementReuse, WriteStatementLetGoUnsteppedWritesNothing) {
    auto database = openNumbers();
    ASSERT_TRUE(database);
    {
        auto insert = database->prepare("INSERT INTO t VALUES (?1)", nullptr);
        // Bound but never stepped, so 99 must not reach the table. The insert below uses the same
        // text with 4, and a maximum of 4 shows that the old value did not slip in then either.
        insert->bind(1, ns::Id(ns::Integer{99}));
    }
    EXPECT_EQ(firstInteger(*database, "SELECT count(*) FROM t"), 3);
    ASSERT_TRUE(database->execute("INSERT INTO t VALUES (?1)", {ns::Id(ns::Integer{4})}, nullptr));
    EXPECT_EQ(firstInteger(*database, "SELECT max(x) FROM t"), 4);
}

TEST(SQLiteStatementReuse, SchemaChangedSinceCompilingIsSeenByTheReusedStatement) {
    auto database = openNumbers();
    ASSERT_TRUE(database);
    const std::string sql = "SELECT * FROM t";
    {
        // Compiled while t has one column, then left idle across the ALTER TABLE.
        auto statement = database->prepare(sql, nullptr);
        ASSERT_TRUE(statement->step(nullptr));
        EXPECT_EQ(statement->columnCount(), 1);
    }
    ASSERT_TRUE(database->execute("ALTER TABLE t ADD COLUMN y DEFAULT 7", nullptr));
    auto statement = database->prepare(sql, nullptr);
    ASSERT_TRUE(statement->step(nullptr));
    // The column count is read after the step because SQLite recompiles a statement with an
    // outdated schema while stepping it.
    EXPECT_EQ(statement->columnCount(), 2);
    EXPECT_EQ(statement->integerAt(1), 7);

    // Let go before the DROP: a statement in the middle of its rows would keep the table locked.
    statement.reset();
    ASSERT_TRUE(database->execute("DROP TABLE t", nullptr)) << "idle statements do not hold the table";
    auto gone = database->prepare(sql, nullptr);
    ns::ErrorPtr error;
    // Both outcomes are accepted: prepare may give no statement, or it may hand back an idle one
    // whose first step fails with an error.
    EXPECT_FALSE(gone && gone->step(&error));
    EXPECT_TRUE(!gone || error) << "a statement on a dropped table fails, at prepare or at its first step";
}

TEST(SQLiteStatementReuse, IdleStatementsAreCapped) {
    auto database = openNumbers();
    ASSERT_TRUE(database);
    // The number is part of the text, so each round needs a statement of its own, three times as
    // many as may stay idle. The smallest x is 1, so round i gives 1 + i.
    for (int i = 0; i < 3 * static_cast<int>(SQLiteStatementPool::kDefaultCapacity); ++i)
        EXPECT_EQ(firstInteger(*database, "SELECT x + " + std::to_string(i) + " FROM t ORDER BY x"), 1 + i);
    EXPECT_EQ(statementsOn(*database), static_cast<int>(SQLiteStatementPool::kDefaultCapacity));
    // The most recent ones stayed.
    const int before = statementsOn(*database);
    // The count must stay at the cap both for the oldest text and for the newest, whether the
    // statement was still idle or had to be compiled again in place of another.
    EXPECT_EQ(firstInteger(*database, "SELECT x + 0 FROM t ORDER BY x"), 1);
    const int last = 3 * static_cast<int>(SQLiteStatementPool::kDefaultCapacity) - 1;
    EXPECT_EQ(firstInteger(*database, "SELECT x + " + std::to_string(last) + " FROM t ORDER BY x"), 1 + last);
    EXPECT_EQ(statementsOn(*database), before);
}

TEST(SQLiteStatementReuse, ClosingFinalizesIdleStatementsFirst) {
    auto database = openNumbers();
    ASSERT_TRUE(database);
    EXPECT_EQ(firstInteger(*database, "SELECT max(x) FROM t"), 3);
    ASSERT_TRUE(database->execute("BEGIN", nullptr) && database->execute("COMMIT", nullptr));
    ASSERT_GT(statementsOn(*database), 0);
    // close() does not return SQLITE_OK while a statement is held, as the next test shows, so
    // success here means that the idle ones were finalized before the connection was closed.
    EXPECT_EQ(database->close(), SQLITE_OK);
}

// A statement still held when its database goes (closed or destroyed) is
// finalized on its own later and touches nothing of the gone connection's pool.
TEST(SQLiteStatementReuse, StatementOutlivingItsDatabaseFinalizesAlone) {
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "closed, then destroyed" : "destroyed");
        auto database = openNumbers();
        ASSERT_TRUE(database);
        EXPECT_EQ(firstInteger(*database, "SELECT min(x) FROM t"), 1);  // one idle in the pool
        auto held = database->prepare("SELECT x FROM t ORDER BY x", nullptr);
        ASSERT_TRUE(held->step(nullptr));
        if (closeFirst) {
            EXPECT_NE(database->close(), SQLITE_OK) << "busy: a statement is still held";
        }
        // The wrapper is gone from here on, but the held statement still steps from 1 to 2, so it
        // must not need anything the wrapper owned.
        database.reset();
        EXPECT_EQ(held->integerAt(0), 1) << "the connection stays until its last statement goes";
        ASSERT_TRUE(held->step(nullptr));
        EXPECT_EQ(held->integerAt(0), 2);
        // With its database gone, the statement has no pool to return to and must finalize itself.
        held.reset();
    }
}

}  // namespace
}  // namespace cd
