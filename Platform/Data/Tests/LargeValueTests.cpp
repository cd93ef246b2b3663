// Values past the inline limit go to pieces of their own table; small limits
// and pieces here make every value of a few hundred bytes such a value.
#include "Platform/Testing/TestData.hpp"
#include "Platform/Testing/TestFiles.hpp"
#include "Platform/Data/LargeValues.hpp"
#include "Platform/Data/SQLiteDatabase.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"

#include <string>

namespace {

using cd::testing::StoreFixture;

cd::ManagedObjectModelPtr libraryModel() {
    return cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd");
}

ns::Data bytes(std::size_t length, int seed) {
    std::string out(length, '\0');
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 251);
    return ns::Data::fromString(out);
}

class LargeValues : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        before_ = cd::testing::setLargeValueSizes({100, 7});
    }
    void TearDown() override {
        cd::testing::setLargeValueSizes(before_);
        StoreFixture::TearDown();
    }

    // One answer of SQL on the store file as it is on disk.
    std::string ask(const std::string& sql) {
        std::string message, answer = "(none)";
        auto database = cd::SQLiteDatabase::openExisting(path(), true, &message);
        EXPECT_TRUE(database) << message;
        if (!database) return answer;
        EXPECT_TRUE(database->executeScript(
            sql, [&](const std::vector<std::optional<std::string>>& columns) { answer = columns.at(0).value_or("NULL"); }, &message))
            << message;
        return answer;
    }
    std::string pieces() { return ask("SELECT count(*) || ' in ' || count(DISTINCT Z_VALUE) FROM Z_LARGEVALUE"); }
    bool hasPieceTable() { return ask("SELECT count(*) FROM sqlite_master WHERE name = 'Z_LARGEVALUE'") == "1"; }
    // The store's one book as a later session fetches it; null (and a
    // failure) unless the store opens and holds exactly one.
    cd::ManagedObjectPtr reopenedBook() {
        EXPECT_FALSE(open(libraryModel()));
        auto books = fetch("Book");
        EXPECT_EQ(books.size(), 1u);
        return books.size() == 1 ? books[0] : nullptr;
    }

private:
    cd::LargeValueSizes before_{};
};

TEST_F(LargeValues, LargeBytesAndArchivesGoInPiecesAndReadBackIdentical) {
    ASSERT_FALSE(open(libraryModel()));
    auto small = insert("Book");
    small->setValue_forKey("small", "pName");
    small->setValue_forKey(bytes(100, 1), "pContents");
    small->setValue_forKey("short", "pItem");
    ASSERT_TRUE(save());
    EXPECT_FALSE(hasPieceTable());  // a store without large values keeps its layout

    // Bytes, a keyed archive made as it is written (a message with letters
    // of every length) and a named transformer's bytes.
    std::u16string text;
    for (int i = 0; i < 60; ++i) text += u"ab\u00fc\u20ac\U0001F600";
    const ns::String longText(text);
    auto large = insert("Book");
    large->setValue_forKey("large", "pName");
    large->setValue_forKey(bytes(1000, 2), "pContents");
    large->setValue_forKey(ns::Id(ns::Error::errorWithDomain_code_message("VLNTest", 7, longText)), "pLastError");
    large->setValue_forKey(ns::String(std::string(300, 'i')), "pItem");
    ASSERT_TRUE(save());
    // 1000 bytes, the archive of 960 bytes of text and the 302 bytes of the string.
    EXPECT_EQ(ask("SELECT count(DISTINCT Z_VALUE) FROM Z_LARGEVALUE"), "3");
    EXPECT_EQ(ask("SELECT count(*) FROM Z_LARGEVALUE WHERE length(Z_BYTES) > 7"), "0");
    EXPECT_EQ(ask("SELECT typeof(pContents) || typeof(pLastError) || typeof(pItem) FROM Book WHERE pName = 'large'"),
              "integerintegerinteger");
    EXPECT_EQ(ask("SELECT typeof(pContents) || typeof(pItem) FROM Book WHERE pName = 'small'"), "blobblob");
    // The saved objects read their values on.
    EXPECT_EQ(large->dataForKey("pContents"), bytes(1000, 2));

    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "reopened" : "in a fresh context");
        if (reopened) ASSERT_FALSE(open(libraryModel()));
        else {
            context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
            context->setPersistentStoreCoordinator(coordinator);
        }
        auto books = fetch("Book", ns::Predicate::predicateWithFormat("pName == 'large'"));
        ASSERT_EQ(books.size(), 1u);
        EXPECT_EQ(books[0]->dataForKey("pContents"), bytes(1000, 2));
        auto error = books[0]->objectForKey<ns::Error>("pLastError");
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->localizedDescription() == longText);
        EXPECT_EQ(books[0]->valueForKey("pItem"), ns::Id(ns::String(std::string(300, 'i'))));
        auto others = fetch("Book", ns::Predicate::predicateWithFormat("pName == 'small'"));
        ASSERT_EQ(others.size(), 1u);
        EXPECT_EQ(others[0]->dataForKey("pContents"), bytes(100, 1));
    }
}

TEST_F(LargeValues, ReplacedAndDeletedValuesLeaveNoPiecesBehind) {
    ASSERT_FALSE(open(libraryModel()));
    auto book = insert("Book");
    book->setValue_forKey(bytes(500, 1), "pContents");
    ASSERT_TRUE(save());
    EXPECT_EQ(pieces(), "72 in 1");

    struct Step {
        const char* name;
        std::function<void(const cd::ManagedObjectPtr&)> change;
        std::optional<ns::Data> contents;  // as it reads back after the save
        const char* pieces;
    };
    const Step steps[] = {
        {"other bytes", [](auto& b) { b->setValue_forKey(bytes(200, 2), "pContents"); }, bytes(200, 2), "29 in 1"},
        // Saved back as the same value, never read.
        {"another attribute", [](auto& b) { b->setValue_forKey("renamed", "pName"); }, bytes(200, 2), "29 in 1"},
        {"small bytes", [](auto& b) { b->setValue_forKey(bytes(10, 3), "pContents"); }, bytes(10, 3), "0 in 0"},
        {"large again", [](auto& b) { b->setValue_forKey(bytes(101, 4), "pContents"); }, bytes(101, 4), "15 in 1"},
        {"no bytes", [](auto& b) { b->setValue_forKey(ns::Id(), "pContents"); }, std::nullopt, "0 in 0"},
        {"large once more", [](auto& b) { b->setValue_forKey(bytes(300, 5), "pContents"); }, bytes(300, 5), "43 in 1"},
        {"deleted", [this](auto& b) { context->deleteObject(b); }, std::nullopt, "0 in 0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_FALSE(open(libraryModel()));  // each change on a fetched object, as a later session makes it
        auto books = fetch("Book");
        ASSERT_EQ(books.size(), 1u);
        step.change(books[0]);
        ASSERT_TRUE(save());
        EXPECT_EQ(pieces(), step.pieces);
        ASSERT_FALSE(open(libraryModel()));
        auto after = fetch("Book");
        if (std::string(step.name) == "deleted") {
            EXPECT_TRUE(after.empty());
            continue;
        }
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0]->dataForKey("pContents"), step.contents);
    }
}

TEST_F(LargeValues, BytesSavedAgainUnchangedAreNotWrittenAgain) {
    ASSERT_FALSE(open(libraryModel()));
    auto book = insert("Book");
    book->setValue_forKey(bytes(500, 1), "pContents");
    ASSERT_TRUE(save());
    const std::string lastPiece = ask("SELECT max(Z_PK) FROM Z_LARGEVALUE");

    // Saved by the object that wrote them, by a later session that read them
    // and by one that never did.
    for (const bool reopened : {false, true}) {
        for (const bool read : {false, true}) {
            SCOPED_TRACE(std::string(reopened ? "reopened" : "same object") + (read ? ", read" : ""));
            if (reopened) {
                book = reopenedBook();
                ASSERT_TRUE(book);
            }
            if (read) {
                EXPECT_EQ(book->dataForKey("pContents"), bytes(500, 1));
            }
            book->setValue_forKey(read ? "read" : "unread", "pName");
            ASSERT_TRUE(save());
            EXPECT_EQ(ask("SELECT max(Z_PK) FROM Z_LARGEVALUE"), lastPiece);
            EXPECT_EQ(pieces(), "72 in 1");
        }
    }

    // A changed copy has bytes of its own, and they are written.
    ns::Data changed = *book->dataForKey("pContents");
    changed.appendBytes("!", 1);
    book->setValue_forKey(changed, "pContents");
    ASSERT_TRUE(save());
    EXPECT_NE(ask("SELECT max(Z_PK) FROM Z_LARGEVALUE"), lastPiece);
    EXPECT_EQ(pieces(), "72 in 1");
    auto reread = reopenedBook();
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->dataForKey("pContents"), changed);
}

TEST_F(LargeValues, AnObjectSavedAfterAnotherSaveReplacedItsValueLosesNeither) {
    for (const bool read : {false, true}) {
        SCOPED_TRACE(read ? "read before" : "never read");
        ASSERT_FALSE(open(libraryModel()));
        insert("Book")->setValue_forKey(bytes(500, 1), "pContents");
        ASSERT_TRUE(save());
        auto stale = reopenedBook();  // a later session's object, which holds no bytes yet
        ASSERT_TRUE(stale);
        auto first = context;
        if (read) {
            EXPECT_EQ(stale->dataForKey("pContents"), bytes(500, 1));
        }

        // Another context replaces the value meanwhile.
        context = cd::ManagedObjectContext::initWithConcurrencyType(cd::ManagedObjectContext::MainQueueConcurrencyType);
        context->setPersistentStoreCoordinator(coordinator);
        auto other = fetch("Book");
        ASSERT_EQ(other.size(), 1u);
        other[0]->setValue_forKey(bytes(300, 9), "pContents");
        ASSERT_TRUE(save());

        // The first saves another attribute: a value it never read stays the
        // other's, one it holds is written as its row is.
        context = first;
        stale->setValue_forKey("stale", "pName");
        ASSERT_TRUE(save());
        EXPECT_EQ(pieces(), read ? "72 in 1" : "43 in 1");
        auto saved = reopenedBook();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->dataForKey("pContents"), read ? bytes(500, 1) : bytes(300, 9));
        context->deleteObject(saved);
        ASSERT_TRUE(save());
        EXPECT_EQ(pieces(), "0 in 0");
    }
}

// A store that lost a value's pieces (a damaged or partly copied file): the
// value reads as nil and says it could not be read, and a save for another
// change keeps the row's reference as it was instead of making it none;
// setting the value stores it anew.
TEST_F(LargeValues, AValueWhosePiecesAreGoneReadsAsUnreadableAndAnotherChangeKeepsIt) {
    ASSERT_FALSE(open(libraryModel()));
    auto book = insert("Book");
    book->setValue_forKey(bytes(500, 1), "pContents");
    book->setValue_forKey(ns::Id(ns::Error::errorWithDomain_code_message("VLNTest", 7, ns::String(std::string(300, 'e')))), "pLastError");
    book->setValue_forKey("kept", "pName");
    ASSERT_TRUE(save());
    const std::string contentsNumber = ask("SELECT pContents FROM Book"), errorNumber = ask("SELECT pLastError FROM Book");
    {
        std::string message;
        auto database = cd::SQLiteDatabase::openExisting(path(), false, &message);
        ASSERT_TRUE(database) << message;
        ASSERT_TRUE(database->executeScript("DELETE FROM Z_LARGEVALUE", nullptr, &message)) << message;
    }
    auto damaged = reopenedBook();
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->isStoredValueUnreadableForKey("pName"));
    for (const char* key : {"pContents", "pLastError"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(damaged->valueForKey(key).isNil());
        EXPECT_TRUE(damaged->isStoredValueUnreadableForKey(key));
    }
    damaged->setValue_forKey("renamed", "pName");
    ASSERT_TRUE(save());
    EXPECT_EQ(ask("SELECT pContents FROM Book"), contentsNumber);
    EXPECT_EQ(ask("SELECT pLastError FROM Book"), errorNumber);

    auto again = reopenedBook();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isStoredValueUnreadableForKey("pContents"));
    again->setValue_forKey(bytes(400, 3), "pContents");
    EXPECT_FALSE(again->isStoredValueUnreadableForKey("pContents"));
    ASSERT_TRUE(save());
    auto repaired = reopenedBook();
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->dataForKey("pContents"), bytes(400, 3));
    EXPECT_FALSE(repaired->isStoredValueUnreadableForKey("pContents"));
    EXPECT_EQ(repaired->stringForKey("pName"), std::optional<ns::String>(u"renamed"));
}

TEST_F(LargeValues, AMigrationThatDropsAColumnDropsItsPieces) {
    ASSERT_FALSE(open(libraryModel()));
    auto book = insert("Book");
    book->setValue_forKey(bytes(500, 1), "pContents");
    book->setValue_forKey(ns::String(std::string(300, 'i')), "pItem");
    ASSERT_TRUE(save());
    const std::string itemPieces = ask("SELECT count(*) FROM Z_LARGEVALUE WHERE Z_VALUE = (SELECT pItem FROM Book)");
    std::string json = ns::testing::readFile(TEST_DATA_DIR + "/Library.momd/Library 2.json");
    const std::string contents = R"({"name": "pContents", "type": "binary"},)";
    ASSERT_NE(json.find(contents), std::string::npos);
    json.erase(json.find(contents), contents.size());
    auto withoutContents = cd::ManagedObjectModel::modelWithJSON(json);
    ASSERT_TRUE(withoutContents);

    ASSERT_FALSE(open(withoutContents));
    EXPECT_EQ(pieces(), itemPieces + " in 1");
    auto books = fetch("Book");
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->valueForKey("pItem"), ns::Id(ns::String(std::string(300, 'i'))));
}

TEST_F(LargeValues, LargeValuesHeldInRowsAsEarlierStoresHoldThemReadBackAndMoveToPieces) {
    ASSERT_FALSE(open(libraryModel()));
    insert("Book")->setValue_forKey("earlier", "pName");
    ASSERT_TRUE(save());
    coordinator.reset();
    context.reset();
    {
        // Written as stores have always held values: the bytes in the row.
        std::string message;
        auto database = cd::SQLiteDatabase::openExisting(path(), false, &message);
        ASSERT_TRUE(database) << message;
        ns::ErrorPtr error;
        ASSERT_TRUE(database->execute("UPDATE Book SET pContents = ?", {ns::Id(bytes(5000, 6))}, &error));
    }

    ASSERT_FALSE(open(libraryModel()));
    auto books = fetch("Book");
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->dataForKey("pContents"), bytes(5000, 6));
    books[0]->setValue_forKey("rewritten", "pName");
    ASSERT_TRUE(save());
    EXPECT_EQ(ask("SELECT typeof(pContents) FROM Book"), "integer");

    ASSERT_FALSE(open(libraryModel()));
    books = fetch("Book");
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->dataForKey("pContents"), bytes(5000, 6));
}

TEST_F(LargeValues, AValueThatCannotBeArchivedFailsTheSaveAndWritesNothing) {
    ASSERT_FALSE(open(libraryModel()));
    auto book = insert("Book");
    book->setValue_forKey(bytes(1000, 1), "pContents");
    book->setValue_forKey(ns::Id(std::make_shared<ns::Object>()), "pLastError");
    ns::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), cd::NSPersistentStoreSaveError);
    EXPECT_EQ(error->localizedDescription(), ns::String("The value of Book.pLastError could not be stored."));
    EXPECT_EQ(ask("SELECT count(*) FROM Book"), "0");
    EXPECT_FALSE(hasPieceTable());
}

}  // namespace
