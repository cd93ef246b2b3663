/*
 * Checks what happens to a store file written under one model when it is opened with the same or
 * another model. Each test first calls writeOldStore, which fills the file and closes it, then
 * opens the same path again through the fixture and looks at the error, the rows or the raw bytes.
 * Models come either from the Library test data or from JSON put together by bookModel. Where a
 * file must stay as it was, its bytes are read before the second open and compared afterwards.
 */
#include "Platform/Testing/TestData.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"
#include "Platform/Foundation/Values/Exception.hpp"

namespace {

using cd::testing::StoreFixture;

class StoreMigration : public StoreFixture {
protected:
    // A store written with the first version: one shelf with two books.
    void writeOldStore() {
        // open returns the error, so a null result means success. A fatal assertion here leaves
        // only this helper, not the test that called it.
        ASSERT_FALSE(open(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd/Library 1.json")));
        auto shelf = insert("Shelf");
        shelf->setValue_forKey("Fiction", "pName");
        for (int i = 0; i < 2; ++i) {
            auto book = insert("Book");
            book->setValue_forKey(ns::stringWithFormat("Title %d", i), "pTitle");
            // The index gives the rows a known order: "Title 0" has 0 and "Title 1" has 1, so a
            // test can sort by it and know which book it holds.
            book->setValue_forKey(i, "pIndex");
            book->setValue_forKey("gone", "pObsolete");
            // Only the book's side is set; a later test reads the shelf's pBooks and expects both
            // books there.
            book->setValue_forKey(shelf, "pShelf");
        }
        ASSERT_TRUE(save());
        // The store is let go so that the tests read the file's bytes and reopen it with no
        // context of the fixture still on it.
        context.reset();
        coordinator.reset();
    }
    // The argument is pasted unchanged into the Book attribute list, so it must be JSON objects
    // separated by commas. The models built here differ from each other only in those attributes.
    static cd::ManagedObjectModelPtr bookModel(const char* bookAttributes) {
        std::string json = R"({"entities":[{"name":"Shelf","attributes":[{"name":"pName","type":"string","optional":false}],
            "relationships":[{"name":"pBooks","destination":"Book","inverse":"pShelf","toMany":true}]},
            {"name":"Book","attributes":[)" + std::string(bookAttributes) + R"(],
            "relationships":[{"name":"pShelf","destination":"Shelf","inverse":"pBooks"}]}]})";
        auto model = cd::ManagedObjectModel::modelWithJSON(json);
        EXPECT_TRUE(model);
        return model;
    }
};

TEST_F(StoreMigration, SameModelOpensWithoutChangingTheFile) {
    writeOldStore();
    const std::string before = ns::testing::readFile(path());
    // The braces pass an empty option set instead of the default migrating one, so this open must
    // succeed without leave to migrate.
    ASSERT_FALSE(open(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd/Library 1.json"), {}));
    EXPECT_EQ(fetch("Book").size(), 2u);
    // Compared while the store is open and after a fetch, so neither opening nor reading may
    // change the bytes.
    EXPECT_EQ(ns::testing::readFile(path()), before);
}

TEST_F(StoreMigration, NewerModelWithBothOptionsInfersTheMappingAndKeepsTheRows) {
    writeOldStore();
    ASSERT_FALSE(open(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd")));
    // Sorted by pIndex so that books[1] is surely the row written as "Title 1".
    auto books = fetch("Book", nullptr, {ns::SortDescriptor("pIndex", true)});
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[1]->stringForKey("pName"), ns::String("Title 1"));  // renamed from pTitle
    EXPECT_EQ(books[1]->integerForKey("pIndex"), 1);
    EXPECT_EQ(books[1]->valueForKey("pSize"), ns::Id());                 // new optional attribute
    EXPECT_EQ(books[1]->boolForKey("pFlag"), true);                      // new attribute with a default
    EXPECT_THROW(books[1]->valueForKey("pObsolete"), ns::Exception);     // removed
    auto shelf = books[0]->objectForKey<cd::ManagedObject>("pShelf");
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->objectsForKey<cd::ManagedObject>("pBooks").size(), 2u);
    // The new entity has its table, and the migrated store saves.
    auto cover = insert("Cover");
    cover->setValue_forKey(books[0], "pBook");
    EXPECT_TRUE(save());
    // Opening again replaces the context, so the cover found next must have come from the file.
    ASSERT_FALSE(open(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd")));
    EXPECT_EQ(fetch("Cover").size(), 1u);
}

TEST_F(StoreMigration, ChangesThatCannotMigrateFailAndLeaveTheFileUntouched) {
    writeOldStore();
    const std::string before = ns::testing::readFile(path());
    struct Case { const char* label; cd::ManagedObjectModelPtr model; ns::Dictionary options; ns::Integer code; };
    // The first case gives no leave to migrate and expects the version error. The other two allow
    // it but offer no mapping that can be inferred: the stored integers of pIndex would have to
    // become strings, and pNew has no value to give the two old rows.
    const Case cases[] = {
        {"newer model without the options", cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd"),
         {}, cd::NSPersistentStoreIncompatibleVersionHashError},
        {"changed attribute type",
         bookModel(R"({"name":"pTitle","type":"string"},{"name":"pIndex","type":"string"})"), migratingOptions(),
         cd::NSMigrationError},
        {"new mandatory attribute without default",
         bookModel(R"({"name":"pTitle","type":"string"},{"name":"pIndex","type":"int64"},{"name":"pNew","type":"int64","optional":false})"),
         migratingOptions(), cd::NSMigrationError},
    };
    // The cases share one file. Each must leave it byte for byte as before, or the next would not
    // start from the old store.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ns::ErrorPtr error = open(c.model, c.options);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), c.code);
        // The fetch must also succeed: a context whose store failed to open answers with no rows,
        // not with an error.
        EXPECT_TRUE(fetch("Book").empty());
        EXPECT_EQ(ns::testing::readFile(path()), before);
    }
    // The old model still opens the untouched store.
    ASSERT_FALSE(open(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd/Library 1.json"), {}));
    EXPECT_EQ(fetch("Book").size(), 2u);
}

TEST_F(StoreMigration, NewMandatoryAttributeWithADefaultFillsOldRows) {
    writeOldStore();
    // Like the pNew case above, pLanguage is mandatory, but its default supplies a value for the
    // old rows, so migration can go through.
    ASSERT_FALSE(open(bookModel(R"({"name":"pTitle","type":"string"},{"name":"pIndex","type":"int64"},
                                     {"name":"pLanguage","type":"string","optional":false,"default":"en"})")));
    // Filtering on the default shows that both old rows really hold "en", not merely that they
    // survived.
    auto books = fetch("Book", ns::Predicate::predicateWithFormat("pLanguage == 'en'"));
    EXPECT_EQ(books.size(), 2u);
}

}  // namespace
