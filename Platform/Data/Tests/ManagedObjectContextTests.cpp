/*
 * Exercises an object context against a real SQLite store: pending changes, fetches, inverse
 * relationships, delete rules, saves, notifications and access checks. Tests typically insert or
 * change objects through the fixture helpers, save, and then fetch what should have been written.
 * The reset between save and fetch matters, because a fetch hands back objects the context already
 * holds, so only a reset context proves that a value came from the store. Notifications recorded
 * by the fixture are checked by count and order, with the run loop turned by hand.
 */
#include "Platform/Testing/TestData.hpp"
#include "Platform/Data/EntityRegistry.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"
#include "Platform/Foundation/Values/Exception.hpp"

#include <filesystem>
#include <functional>
#include <thread>

// An entity class: fetched and inserted covers come back with this type.
class Cover final : public cd::ManagedObject {
public:
    // Ties this class to the entity of the same name, so that insert("Cover") and fetches of that
    // entity create a Cover rather than a plain cd::ManagedObject.
    CD_ENTITY(Cover);
    std::optional<ns::String> pColour() const { return stringForKey(u"pColour"); }
    void setPColour(const std::optional<ns::String>& colour) { setValue_forKey(ns::Id(colour), u"pColour"); }
    // Counted per object, so a Cover created by a new fetch starts at zero again, whatever an
    // earlier object for the same row went through.
    int awakenings = 0;
    void awakeFromFetch() override { ++awakenings; }
};

namespace {

using cd::testing::StoreFixture;

// Shares its name with cd::ManagedObjectContext, so the class under test has to be written with
// its cd:: qualifier in this namespace.
class ManagedObjectContext : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // open returns the store's error, so null means success. A fatal failure here keeps the
        // test body from running against a store that did not open.
        ASSERT_FALSE(open(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd")));
    }
    // Saved books 0..count-1 (names "Book <i>") on one shelf, then a fresh context.
    void writeBooks(int count) {
        // One shelf is written whatever the count, so tests that count shelves must include it.
        // Each book is linked through its to-one side only; the shelf's pBooks follows as the
        // inverse.
        auto shelf = insert("Shelf");
        shelf->setValue_forKey("Shelf", "pName");
        for (int i = 0; i < count; ++i) {
            auto book = insert("Book");
            book->setValue_forKey(ns::stringWithFormat("Book %d", i), "pName");
            book->setValue_forKey(i, "pIndex");
            book->setValue_forKey(shelf, "pShelf");
        }
        // A fatal assertion in a helper returns from the helper only, so the calling test goes on
        // after a failed save here.
        ASSERT_TRUE(save());
        // Drops the objects just written, so the caller's next fetch creates new ones from the
        // saved rows.
        context->reset();
    }
    std::vector<std::string> names(const std::vector<cd::ManagedObjectPtr>& objects) {
        std::vector<std::string> out;
        // An object without a pName appears as the text "nil", which keeps the list as long as the
        // input and lets a test expect unnamed objects.
        for (const auto& o : objects) out.push_back(o->stringForKey("pName").value_or("nil").UTF8String());
        return out;
    }
};

TEST_F(ManagedObjectContext, TracksInsertsUpdatesAndDeletesUntilSaved) {
    writeBooks(2);
    EXPECT_FALSE(context->hasChanges());
    auto books = fetch("Book", nullptr, {ns::SortDescriptor("pIndex", true)});
    // Left without a name on purpose: Book accepts a missing pName, and this object is the "nil"
    // entry in the final list.
    auto added = insert("Book");
    books[0]->setValue_forKey("Renamed", "pName");
    context->deleteObject(books[1]);
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(context->insertedObjects(), (std::vector<cd::ManagedObjectPtr>{added}));
    // the shelf's list of books changed with the deletion
    auto shelf = books[0]->objectForKey<cd::ManagedObject>("pShelf");
    // The deleted book is absent although its relationship changed too: a deleted object is listed
    // as deleted, not as updated.
    EXPECT_EQ(context->updatedObjects(), (std::vector<cd::ManagedObjectPtr>{books[0], shelf}));
    EXPECT_EQ(context->deletedObjects(), (std::vector<cd::ManagedObjectPtr>{books[1]}));
    EXPECT_TRUE(added->isInserted());
    EXPECT_TRUE(books[0]->isUpdated());
    EXPECT_TRUE(books[1]->isDeleted());
    EXPECT_EQ(books[0]->changedValues(), (ns::Dictionary{{"pName", "Renamed"}}));
    ASSERT_TRUE(save());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_FALSE(added->isInserted());
    EXPECT_FALSE(added->objectID().isTemporaryID());
    context->reset();
    // Two rows remain, the unnamed insert and the renamed book. In an ascending sort the nil name
    // comes first.
    EXPECT_EQ(names(fetch("Book", nullptr, {ns::SortDescriptor("pName", true)})), (std::vector<std::string>{"nil", "Renamed"}));
}

TEST_F(ManagedObjectContext, FetchesSeePendingChangesWithPredicateSortLimitAndOffset) {
    writeBooks(5);
    auto books = fetch("Book", nullptr, {ns::SortDescriptor("pIndex", true)});
    // With the edits below, the pending picture by pIndex is Book 4 at -1, Book 0 at 0, Book 1 at
    // 1, Book 3 at 3 and Book 9 at 9. Book 2 is gone, and Book 9 has no shelf.
    context->deleteObject(books[2]);
    auto added = insert("Book");
    added->setValue_forKey("Book 9", "pName");
    added->setValue_forKey(9, "pIndex");
    books[4]->setValue_forKey(-1, "pIndex");

    // A null format means no predicate, and a limit of 0 means no limit. The offset applies after
    // sorting and before the limit: offset 1 with limit 2 skips Book 4 and yields Book 0 and Book
    // 1.
    struct Case { const char* label; const char* format; ns::UInteger limit, offset; bool ascending; std::vector<std::string> expected; };
    const Case cases[] = {
        {"all, pending changes included", nullptr, 0, 0, true, {"Book 4", "Book 0", "Book 1", "Book 3", "Book 9"}},
        {"predicate on pending values", "pIndex > 0", 0, 0, true, {"Book 1", "Book 3", "Book 9"}},
        {"descending with limit", nullptr, 2, 0, false, {"Book 9", "Book 3"}},
        {"offset and limit", nullptr, 2, 1, true, {"Book 0", "Book 1"}},
        {"offset beyond the end", nullptr, 0, 10, true, {}},
        {"through a to-one relationship", "pShelf.pName == 'Shelf' AND pIndex < 1", 0, 0, true, {"Book 4", "Book 0"}},
        {"literal SQL text", "pName == \"x'); DELETE FROM Book; --\"", 0, 0, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        cd::FetchRequest request("Book");
        if (c.format) request.predicate = ns::Predicate::predicateWithFormat_argumentArray(c.format, {});
        request.sortDescriptors = {ns::SortDescriptor("pIndex", c.ascending)};
        request.fetchLimit = c.limit;
        request.fetchOffset = c.offset;
        ns::ErrorPtr error;
        auto result = context->executeFetchRequest_error(request, &error);
        ASSERT_TRUE(result);
        EXPECT_EQ(names(*result), c.expected);
        // The count honours limit and offset as the fetch does, so it equals the number of objects
        // returned and not the number of matches.
        EXPECT_EQ(context->countForFetchRequest_error(request, &error), c.expected.size());
    }
    cd::FetchRequest saved("Book");
    saved.includesPendingChanges = false;
    // Without pending changes the count is that of the saved rows: Book 2 still counts, Book 9
    // does not yet, which again makes five.
    EXPECT_EQ(context->countForFetchRequest_error(saved, nullptr), 5u);
}

TEST_F(ManagedObjectContext, OneObjectPerRowAndFetchedObjectsAreFaultsUntilTouched) {
    writeBooks(3);
    auto first = fetch("Book", ns::Predicate::predicateWithFormat("pName BEGINSWITH 'Book'"),
                       {ns::SortDescriptor("pName", false)});
    ASSERT_EQ(first.size(), 3u);
    for (const auto& o : first) EXPECT_TRUE(o->isFault());   // predicate and sort did not fire them
    // Peeking reads a value without firing the fault, which is why the object is still a fault on
    // the next line.
    EXPECT_EQ(first[0]->peekValueForKey("pName"), ns::Id("Book 2"));
    EXPECT_TRUE(first[0]->isFault());
    auto second = fetch("Book", nullptr, {ns::SortDescriptor("pName", false)});
    // The vectors compare shared pointers, so equality here means identical objects in the same
    // order, not merely equal values.
    EXPECT_EQ(first, second);                                 // the same objects
    EXPECT_EQ(first[0]->stringForKey("pName"), ns::String("Book 2"));
    EXPECT_FALSE(first[0]->isFault());
    // A related object is a fault until touched too.
    auto shelf = first[1]->objectForKey<cd::ManagedObject>("pShelf");
    ASSERT_TRUE(shelf);
    EXPECT_TRUE(shelf->isFault());
    EXPECT_EQ(shelf->stringForKey("pName"), ns::String("Shelf"));
    EXPECT_FALSE(shelf->isFault());

    cd::FetchRequest loaded("Book");
    loaded.returnsObjectsAsFaults = false;
    // Objects touched above are no longer faults. Resetting first ensures that the loaded state
    // seen below comes from returnsObjectsAsFaults and not from those earlier reads.
    context->reset();
    auto result = context->executeFetchRequest_error(loaded, nullptr);
    ASSERT_TRUE(result && !result->empty());
    EXPECT_FALSE((*result)[0]->isFault());
}

TEST_F(ManagedObjectContext, InversesFollowAChangeOfEitherSide) {
    // to-one with a to-many inverse
    auto fiction = insert("Shelf");
    auto poetry = insert("Shelf");
    auto book = insert("Book");
    book->setValue_forKey(fiction, "pShelf");
    EXPECT_EQ(fiction->objectsForKey<cd::ManagedObject>("pBooks"), (std::vector<cd::ManagedObjectPtr>{book}));
    // Assigning the to-many side moves the book: its pShelf now points to poetry, and fiction's
    // list loses it without being touched directly.
    poetry->setValue_forKey(ns::Array{ns::Id(book)}, "pBooks");
    EXPECT_EQ(book->objectForKey<cd::ManagedObject>("pShelf"), poetry);
    EXPECT_TRUE(fiction->objectsForKey<cd::ManagedObject>("pBooks").empty());

    // one-to-one: setting one side clears the previous partners of both
    auto cover = insert("Cover");
    auto other = insert("Book");
    cover->setValue_forKey(book, "pBook");
    EXPECT_EQ(book->objectForKey<cd::ManagedObject>("pCover"), cover);
    // The cover was paired with the first book. Giving it to the other one must repoint
    // cover.pBook and also clear the first book's pCover, or two books would claim one cover.
    other->setValue_forKey(cover, "pCover");
    EXPECT_EQ(cover->objectForKey<cd::ManagedObject>("pBook"), other);
    EXPECT_EQ(book->valueForKey("pCover"), ns::Id());

    // Both shelves need a name before the save, because pName is mandatory for a Shelf.
    fiction->setValue_forKey("Fiction", "pName");
    poetry->setValue_forKey("Poetry", "pName");
    ASSERT_TRUE(save());
    context->reset();
    auto shelves = fetch("Shelf", ns::Predicate::predicateWithFormat("pName == 'Poetry'"));
    ASSERT_EQ(shelves.size(), 1u);
    auto books = shelves[0]->objectsForKey<cd::ManagedObject>("pBooks");
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->valueForKey("pCover"), ns::Id());
    // The cover now belongs to the second book, which was never put on a shelf, so the path
    // pBook.pShelf ends in nil and the cover matches.
    auto covers = fetch("Cover", ns::Predicate::predicateWithFormat("pBook.pShelf == nil"));
    ASSERT_EQ(covers.size(), 1u);
    // Moving a saved book changes both shelves' lists before any save.
    auto fictionShelf = fetch("Shelf", ns::Predicate::predicateWithFormat("pName == 'Fiction'"))[0];
    books[0]->setValue_forKey(fictionShelf, "pShelf");
    EXPECT_TRUE(shelves[0]->objectsForKey<cd::ManagedObject>("pBooks").empty());
    EXPECT_EQ(fictionShelf->objectsForKey<cd::ManagedObject>("pBooks"), books);
    // The move is still unsaved, so this match has to come from the pending value of pShelf; the
    // saved row still names the other shelf.
    EXPECT_EQ(fetch("Book", ns::Predicate::predicateWithFormat("pShelf == %@", fictionShelf)), books);
}

TEST_F(ManagedObjectContext, DeleteRulesNullifyCascadeAndDeny) {
    auto shelf = insert("Shelf");
    shelf->setValue_forKey("S", "pName");
    auto book = insert("Book");
    book->setValue_forKey(shelf, "pShelf");
    auto cover = insert("Cover");
    cover->setValue_forKey(book, "pBook");
    ASSERT_TRUE(save());

    // Deny: a cover whose book is set cannot be deleted.
    context->deleteObject(cover);
    ns::ErrorPtr error;
    // The deny rule is enforced by the save: deleteObject itself accepts the cover, and the
    // refusal arrives as a validation error.
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), cd::NSValidationRelationshipDeniedDeleteError);
    context->rollback();
    EXPECT_FALSE(cover->isDeleted());

    // Cascade from the shelf reaches the book and, through it, the cover; the
    // book's own relationships are nullified first so the cover's deny allows it.
    context->deleteObject(shelf);
    // The cascade runs within deleteObject, so the dependent objects are already marked before any
    // save.
    EXPECT_TRUE(book->isDeleted());
    EXPECT_TRUE(cover->isDeleted());
    ASSERT_TRUE(save());
    context->reset();
    EXPECT_TRUE(fetch("Book").empty());
    EXPECT_TRUE(fetch("Cover").empty());
}

// A cascade along a chain is walked with a stack of its own, depth first, so
// no chain length can exhaust the thread's stack; every link is deleted.
TEST_F(ManagedObjectContext, LongCascadeChainIsDeletedWhole) {
    // The fixture has already opened the Library store at this path. Context and coordinator are
    // released and the file is removed, so that the Node model starts with a new store instead of
    // migrating the old one.
    context.reset();
    coordinator.reset();
    std::filesystem::remove(path());
    ASSERT_FALSE(open(cd::ManagedObjectModel::modelWithJSON(R"({"entities": [{"name": "Node",
        "attributes": [{"name": "pIndex", "type": "int64"}],
        "relationships": [{"name": "pNext", "destination": "Node", "inverse": "pPrevious", "deleteRule": "cascade"},
                          {"name": "pPrevious", "destination": "Node", "inverse": "pNext"}]}]})")));
    constexpr int kLength = 5000;
    std::vector<cd::ManagedObjectPtr> chain;
    for (int i = 0; i < kLength; ++i) {
        chain.push_back(insert("Node"));
        chain.back()->setValue_forKey(i, "pIndex");
        // Only pNext is set; pPrevious follows as its inverse. The first node is skipped because
        // it has no predecessor to link from.
        if (i > 0) chain[static_cast<size_t>(i - 1)]->setValue_forKey(chain.back(), "pNext");
    }
    context->deleteObject(chain.front());
    // The last and the middle node stand for the whole chain: the last is reached only after the
    // cascade has passed through every link before it.
    EXPECT_TRUE(chain.back()->isDeleted());
    EXPECT_TRUE(chain[kLength / 2]->isDeleted());
}

TEST_F(ManagedObjectContext, FailedSaveKeepsChangesAndWritesNothing) {
    writeBooks(1);
    auto book = fetch("Book")[0];
    book->setValue_forKey("Changed", "pName");
    insert("Shelf");  // pName is mandatory
    ns::ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), cd::NSValidationMissingMandatoryPropertyError);
    EXPECT_TRUE(context->hasChanges());

    insert("Book")->setValue_forKey(ns::Id(42), "pItem");  // the transformer takes strings only
    // The shelf was inserted first, so it is element 0 and the book element 1. Naming the shelf
    // lets validation pass, so the second save gets as far as encoding pItem and fails with a
    // store error instead of a validation error.
    context->insertedObjects()[0]->setValue_forKey("named", "pName");
    error = nullptr;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), cd::NSPersistentStoreSaveError);
    // The failed save must not leave a permanent ID on an object that has no row.
    EXPECT_TRUE(context->insertedObjects()[1]->objectID().isTemporaryID());

    // Opening again discards the context with its failed changes. What is fetched next is what
    // writeBooks saved: one book under its old name and one shelf.
    ASSERT_FALSE(open(cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd")));
    EXPECT_EQ(names(fetch("Book")), (std::vector<std::string>{"Book 0"}));
    EXPECT_TRUE(fetch("Shelf").size() == 1u);
}

TEST_F(ManagedObjectContext, RollbackAndResetForgetUnsavedWork) {
    writeBooks(2);
    auto books = fetch("Book", nullptr, {ns::SortDescriptor("pIndex", true)});
    books[0]->setValue_forKey("Changed", "pName");
    context->deleteObject(books[1]);
    auto added = insert("Book");
    context->rollback();
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(books[0]->stringForKey("pName"), ns::String("Book 0"));
    EXPECT_FALSE(books[1]->isDeleted());
    // Undoing the deletion also has to restore the inverse side, so the shelf lists both books
    // again.
    EXPECT_EQ(books[1]->objectForKey<cd::ManagedObject>("pShelf")->objectsForKey<cd::ManagedObject>("pBooks").size(), 2u);
    // A rolled back insert has no row to return to, so the object is detached from its context.
    EXPECT_EQ(added->managedObjectContext(), nullptr);
    EXPECT_EQ(fetch("Book").size(), 2u);

    books[0]->setValue_forKey("Changed", "pName");
    context->reset();
    EXPECT_FALSE(context->hasChanges());
    auto again = fetch("Book", nullptr, {ns::SortDescriptor("pIndex", true)});
    // After a rollback the same objects remain in use, while a reset makes the context create new
    // ones. The old vector still holds its objects, so a new one cannot reuse an old address and
    // the pointer comparison is reliable.
    EXPECT_NE(again[0], books[0]);
    EXPECT_EQ(again[0]->stringForKey("pName"), ns::String("Book 0"));
}

TEST_F(ManagedObjectContext, ManyInsertsAndDeletesKeepTheListsInOrder) {
    // Deletions leave holes in the change lists and in a to-many list being
    // edited; what is read afterwards is in insertion order, without the
    // deleted objects, and an object added back goes to the end.
    auto shelf = insert("Shelf");
    shelf->setValue_forKey("Shelf", "pName");
    std::vector<cd::ManagedObjectPtr> books;
    for (int i = 0; i < 30; ++i) {
        books.push_back(insert("Book"));
        books.back()->setValue_forKey(ns::stringWithFormat("Book %d", i), "pName");
        books.back()->setValue_forKey(shelf, "pShelf");
    }
    // The shelf was inserted before the books, so it leads the expected list. Ten of the thirty
    // books are deleted (0, 3, up to 27), which leaves 21 inserted objects.
    std::vector<cd::ManagedObjectPtr> kept{shelf};
    std::vector<std::string> onShelf;
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 0) {
            context->deleteObject(books[static_cast<size_t>(i)]);
        } else {
            kept.push_back(books[static_cast<size_t>(i)]);
            // Book 4 is removed from the shelf and added back below, so it moves to the end of the
            // shelf's list. Its place among the inserted objects does not change, which is why
            // kept takes it here as usual.
            if (i != 4) onShelf.push_back("Book " + std::to_string(i));
        }
    }
    books[4]->setValue_forKey(ns::Id(), "pShelf");
    books[4]->setValue_forKey(shelf, "pShelf");
    onShelf.push_back("Book 4");
    EXPECT_EQ(context->insertedObjects(), kept);
    EXPECT_TRUE(context->deletedObjects().empty());  // never saved: they simply left
    EXPECT_EQ(names(shelf->objectsForKey<cd::ManagedObject>("pBooks")), onShelf);
    // Nothing has turned the run loop so far, so all the inserts and deletions above are reported
    // in a single notification.
    runLoop().runOnce();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].count(cd::NSInsertedObjectsKey), kept.size());
    ASSERT_TRUE(save());
    context->reset();
    auto saved = fetch("Shelf")[0];
    // Twenty books: the nineteen that stayed on the shelf throughout, plus Book 4. Only the number
    // is compared after the save, not the order.
    EXPECT_EQ(saved->objectsForKey<cd::ManagedObject>("pBooks").size(), onShelf.size());
}

TEST_F(ManagedObjectContext, NotifiesChangesAtTheEndOfTheTurnAndAroundSaves) {
    runLoop().enqueueBlock([&] {
        auto shelf = insert("Shelf");
        shelf->setValue_forKey("A", "pName");
        insert("Book")->setValue_forKey(shelf, "pShelf");
        EXPECT_TRUE(notifications.empty());  // not inside the turn
    });
    runLoop().runOnce();
    ASSERT_EQ(notifications.size(), 1u);     // one notification for the whole turn
    EXPECT_EQ(notifications[0].name, "NSManagedObjectContextObjectsDidChangeNotification");
    EXPECT_EQ(notifications[0].count(cd::NSInsertedObjectsKey), 2u);
    runLoop().runOnce();
    EXPECT_EQ(notifications.size(), 1u);     // nothing new, nothing posted

    ASSERT_TRUE(save());
    // The save adds exactly two notifications to the one already recorded, one before and one
    // after writing, and no further change notification.
    ASSERT_EQ(notifications.size(), 3u);
    EXPECT_EQ(notifications[1].name, "NSManagedObjectContextWillSaveNotification");
    EXPECT_EQ(notifications[2].name, "NSManagedObjectContextDidSaveNotification");
    EXPECT_EQ(notifications[2].count(cd::NSInsertedObjectsKey), 2u);

    notifications.clear();
    auto shelf = fetch("Shelf")[0];
    shelf->setValue_forKey("B", "pName");
    // The shelf was modified in the same turn, yet the count of deleted objects expected below is
    // two: the shelf and its book.
    context->deleteObject(shelf);  // cascades to the book
    runLoop().runOnce();
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications[0].count(cd::NSDeletedObjectsKey), 2u);
    EXPECT_TRUE(save());
    EXPECT_EQ(notifications.back().count(cd::NSDeletedObjectsKey), 2u);
}

TEST_F(ManagedObjectContext, EntityClassesComeBackWithTheirType) {
    // insert returns the base pointer type, so the cast succeeds only if the object was really
    // created as a Cover.
    auto cover = std::dynamic_pointer_cast<Cover>(insert("Cover"));
    ASSERT_TRUE(cover);
    cover->setPColour("red");
    ASSERT_TRUE(save());
    context->reset();
    auto fetched = fetch("Cover");
    ASSERT_EQ(fetched.size(), 1u);
    auto typed = std::dynamic_pointer_cast<Cover>(fetched[0]);
    ASSERT_TRUE(typed);
    // The fetch returned a fault, and awakeFromFetch waits until the fault fires. Reading pColour
    // on the next line fires it, which raises the count to one.
    EXPECT_EQ(typed->awakenings, 0);
    EXPECT_EQ(typed->pColour(), ns::String("red"));
    EXPECT_EQ(typed->awakenings, 1);
    EXPECT_EQ(typed->className(), ns::String("Cover"));
}

TEST_F(ManagedObjectContext, KeyValueAccessChecksKeysAndKinds) {
    auto book = insert("Book");
    EXPECT_THROW(book->valueForKey("pMissing"), ns::Exception);
    // Conversion works between kinds of number only: a number is refused for a string attribute
    // and a string for a relationship, while true is stored in pIndex as 1.
    EXPECT_THROW(book->setValue_forKey(ns::Id(3), "pName"), ns::Exception);
    EXPECT_THROW(book->setValue_forKey(ns::Id("x"), "pShelf"), ns::Exception);
    book->setValue_forKey(true, "pIndex");   // numbers convert between kinds
    EXPECT_EQ(book->integerForKey("pIndex"), 1);
    EXPECT_THROW(cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext("Nope", context), ns::Exception);
    // An unknown entity name raises an exception instead of filling in the fetch's error, so the
    // expectation inside the fetch helper is never reached.
    EXPECT_THROW(fetch("Nope"), ns::Exception);
}

}  // namespace

namespace {

TEST_F(ManagedObjectContext, MainQueueContextRefusesOtherThreads) {
    bool raised = false;
    std::thread([&] {
        // The exception must be caught inside the thread's function, since one that escapes it
        // ends the process. The flag is read only after join, so it needs no lock.
        try {
            insert("Shelf");
        } catch (const ns::Exception& e) {
            raised = e.name() == ns::NSInternalInconsistencyException;
        }
    }).join();
    EXPECT_TRUE(raised);
    // The refusal comes before the insert is recorded, so the context is left unchanged.
    EXPECT_FALSE(context->hasChanges());
}

}  // namespace

namespace {

// Counts how often stored values are read back and written again.
class CountingTransformer final : public cd::ValueTransformer {
public:
    // Mutable because the overridden conversions are const but still have to count their calls.
    mutable int decoded = 0, encoded = 0;
    std::optional<ns::Data> transformedValue(const ns::Id& value) const override {
        ++encoded;
        return inner_.transformedValue(value);
    }
    ns::Id reverseTransformedValue(const ns::Data& data) const override {
        ++decoded;
        return inner_.reverseTransformedValue(data);
    }

private:
    cd::testing::StringTransformer inner_;
};

// A row's archived values are unarchived only when read: reading another
// attribute, changing it and saving leave them as the bytes they were.
TEST_F(ManagedObjectContext, TransformableValuesDecodeOnlyWhenRead) {
    auto counting = std::make_shared<CountingTransformer>();
    // Replaces the transformer that the fixture registered under this name. SetUp registers its
    // own again for each test, so nothing has to be restored here.
    cd::setValueTransformer_forName(counting, u"TestJSONTransformer");
    auto book = insert("Book");
    book->setValue_forKey("Kept", "pName");
    book->setValue_forKey("archived", "pItem");
    ASSERT_TRUE(save());
    context->reset();
    // The save above had to encode pItem once. Clearing the counters leaves only the work done for
    // the fetched object.
    counting->decoded = counting->encoded = 0;

    auto fetched = fetch("Book")[0];
    EXPECT_EQ(fetched->stringForKey("pName"), ns::String(u"Kept"));
    fetched->setValue_forKey("Renamed", "pName");
    EXPECT_EQ(fetched->changedValues(), (ns::Dictionary{{"pName", "Renamed"}}));
    ASSERT_TRUE(save());
    // Neither reading the name, nor listing the changed values, nor saving the row may touch the
    // archived value: a decode would show up here, and so would a needless second encode.
    EXPECT_EQ(counting->decoded, 0);
    EXPECT_EQ(counting->encoded, 0);

    EXPECT_EQ(fetched->valueForKey("pItem"), ns::Id("archived"));
    EXPECT_EQ(counting->decoded, 1);
    fetched->setValue_forKey("changed", "pItem");
    ASSERT_TRUE(save());
    context->reset();
    auto again = fetch("Book")[0];
    EXPECT_EQ(again->valueForKey("pItem"), ns::Id("changed"));
    EXPECT_EQ(again->stringForKey("pName"), ns::String(u"Renamed"));
}

}  // namespace
