/*
 * Runs the whole persistence stack against a real store file: objects are inserted and saved
 * through the fixture's context, the store is opened again, and what comes back is compared with
 * what went in. Further tests cover two stacks sharing one file, the companions and permissions of
 * protected files, and opens that must fail without changing the file. The fixture's open()
 * replaces its context and coordinator, so fetches after it go through the new stack. Ticket
 * supplies a custom archivable class for the transformable attributes.
 */
#include "Platform/Testing/TestData.hpp"
#include "Platform/Data/Testing/StoreFixture.hpp"
#include "Platform/Foundation/Services/KeyedArchiver.hpp"

#include <sys/stat.h>

#include <algorithm>

// An archivable value for transformable attributes.
class Ticket final : public ns::Object, public ns::Coding {
public:
    explicit Ticket(ns::String code) : code_(std::move(code)) {}
    // An archive without the key still decodes, to a ticket with an empty code.
    explicit Ticket(ns::KeyedUnarchiver& coder) : code_(coder.decodeStringForKey("code").value_or("")) {}
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject_forKey(code_, "code"); }
    ns::String className() const override { return u"Ticket"; }
    const ns::String& code() const { return code_; }

private:
    ns::String code_;
};
// Runs during static initialization, so the class is known before a test decodes one. The result
// is kept because the transformable test asserts it.
const bool ticketRegistered = ns::KeyedUnarchiver::registerClass<Ticket>("Ticket");

namespace {

using cd::testing::StoreFixture;

cd::ManagedObjectModelPtr libraryModel() {
    return cd::ManagedObjectModel::initWithContentsOfURL(TEST_DATA_DIR + "/Library.momd");
}

class PersistentStore : public StoreFixture {};

TEST_F(PersistentStore, DataSurvivesClosingAndReopening) {
    // open() returns the error, so a null result means success and ASSERT_FALSE is the check for
    // it.
    ASSERT_FALSE(open(libraryModel()));
    // Mixes both kinds of quotes, the LIKE wildcards % and _, a piece of SQL, accented letters and
    // an emoji that takes two UTF-16 units. Text pasted into a statement or cut at the wrong unit
    // would not come back equal.
    const ns::String awkward = u"O'Brien \"quoted\" 50% _x_ '); DROP TABLE Book; -- ünï 😀";
    auto shelf = insert("Shelf");
    shelf->setValue_forKey(awkward, "pName");
    auto book = insert("Book");
    book->setValue_forKey(awkward, "pName");
    book->setValue_forKey(-7, "pIndex");
    // The largest unsigned 64-bit value, 2^64 - 1, lies beyond SQLite's signed 64-bit integers, so
    // it survives only if the store converts it both ways without loss.
    book->setValue_forKey(ns::UInteger{18446744073709551615u}, "pSize");
    book->setValue_forKey(0.25, "pRatio");
    book->setValue_forKey(false, "pFlag");
    book->setValue_forKey(ns::Date::dateWithTimeIntervalSinceReferenceDate(123.456), "pCloseDate");
    // The explicit length of 8 matters: the bytes start with a zero, and without the length the
    // string would end there and be empty.
    book->setValue_forKey(ns::Data::fromString(std::string("\0\1\2bytes", 8)), "pContents");
    book->setValue_forKey("archived", "pItem");
    book->setValue_forKey(shelf, "pShelf");
    ASSERT_TRUE(save());

    // The second open gives a new context, so the values below have to come from the file and not
    // from the objects set above.
    ASSERT_FALSE(open(libraryModel()));
    auto books = fetch("Book");
    ASSERT_EQ(books.size(), 1u);
    auto b = books[0];
    EXPECT_EQ(b->stringForKey("pName"), awkward);
    EXPECT_EQ(b->integerForKey("pIndex"), -7);
    EXPECT_EQ(b->unsignedIntegerForKey("pSize"), ns::UInteger{18446744073709551615u});
    EXPECT_EQ(b->doubleForKey("pRatio"), 0.25);
    EXPECT_EQ(b->boolForKey("pFlag"), false);
    EXPECT_EQ(b->dateForKey("pCloseDate"), ns::Date::dateWithTimeIntervalSinceReferenceDate(123.456));
    EXPECT_EQ(b->dataForKey("pContents"), ns::Data::fromString(std::string("\0\1\2bytes", 8)));
    EXPECT_EQ(b->valueForKey("pItem"), ns::Id("archived"));
    auto s = b->objectForKey<cd::ManagedObject>("pShelf");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->stringForKey("pName"), awkward);
    // Only pShelf was set. The shelf's pBooks must follow from the inverse, and must hold the same
    // object as b, not a second one for the same row.
    EXPECT_EQ(s->objectsForKey<cd::ManagedObject>("pBooks"), (std::vector<cd::ManagedObjectPtr>{b}));
    EXPECT_EQ(fetch("Shelf").size(), 1u);
}

TEST_F(PersistentStore, RowsOfOneSaveKeepTheirOwnTextsAndBytes) {
    // One statement writes every row of an entity: each row's values are its own.
    ASSERT_FALSE(open(libraryModel()));
    // Three MiB in the first row, three bytes in the second and no data in the third: a value left
    // over from the row before would show up as wrong or unexpected contents.
    const std::string large(3 * 1024 * 1024, 'x');
    const std::vector<std::pair<ns::String, ns::Data>> rows = {
        {u"first", ns::Data::fromString(large)}, {u"second", ns::Data::fromString("two")}, {u"third", ns::Data()}};
    // The fetches here ask for no order, so the results are sorted by pIndex before rows are
    // matched by position.
    auto byIndex = [](const cd::ManagedObjectPtr& a, const cd::ManagedObjectPtr& b) {
        return a->integerForKey("pIndex") < b->integerForKey("pIndex");
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        auto book = insert("Book");
        book->setValue_forKey(static_cast<ns::Integer>(i), "pIndex");
        book->setValue_forKey(rows[i].first, "pName");
        // The third book never gets pContents, so after reopening it must have no value at all.
        if (!rows[i].second.vector().empty()) book->setValue_forKey(rows[i].second, "pContents");
    }
    ASSERT_TRUE(save());
    auto first = fetch("Book");
    ASSERT_EQ(first.size(), rows.size());
    std::sort(first.begin(), first.end(), byIndex);
    // Each of these two books changes in one attribute only. After reopening, the other one must
    // be intact: the large data beside the new name, and the old name beside the new data.
    first[0]->setValue_forKey(u"first, renamed", "pName");
    first[1]->setValue_forKey(ns::Data::fromString("two, longer"), "pContents");
    ASSERT_TRUE(save());

    ASSERT_FALSE(open(libraryModel()));
    auto books = fetch("Book");
    ASSERT_EQ(books.size(), rows.size());
    std::sort(books.begin(), books.end(), byIndex);
    EXPECT_EQ(books[0]->stringForKey("pName"), ns::String(u"first, renamed"));
    EXPECT_EQ(books[0]->dataForKey("pContents"), ns::Data::fromString(large));
    EXPECT_EQ(books[1]->stringForKey("pName"), ns::String(u"second"));
    EXPECT_EQ(books[1]->dataForKey("pContents"), ns::Data::fromString("two, longer"));
    EXPECT_EQ(books[2]->stringForKey("pName"), ns::String(u"third"));
    EXPECT_FALSE(books[2]->dataForKey("pContents"));
}

TEST_F(PersistentStore, TransformableValuesAreKeyedArchivesDecodingOnlyTheirClasses) {
    ASSERT_TRUE(ticketRegistered);
    ASSERT_FALSE(open(libraryModel()));
    auto book = insert("Book");
    book->setValue_forKey(ns::Id(ns::Error::errorWithDomain_code_message("DXErrorDomain", 6, "gone")), "pLastError");
    book->setValue_forKey(ns::Id(std::make_shared<Ticket>("A-1")), "pTicket");
    auto misplaced = insert("Book");
    // Setting and saving the misplaced value succeeds. The class limit shows after reopening,
    // where pLastError reads as nil, so this book alone matches the last predicate.
    misplaced->setValue_forKey(ns::Id(std::make_shared<Ticket>("B-2")), "pLastError");  // a class the attribute does not allow
    ASSERT_TRUE(save());

    ASSERT_FALSE(open(libraryModel()));
    auto books = fetch("Book", ns::Predicate::predicateWithFormat("pTicket != nil"));
    ASSERT_EQ(books.size(), 1u);
    auto error = books[0]->objectForKey<ns::Error>("pLastError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 6);
    EXPECT_EQ(error->localizedDescription(), ns::String("gone"));
    auto ticket = books[0]->objectForKey<Ticket>("pTicket");
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->code(), ns::String("A-1"));
    EXPECT_EQ(fetch("Book", ns::Predicate::predicateWithFormat("pTicket == nil AND pLastError == nil")).size(), 1u);
}

TEST_F(PersistentStore, TwoStacksOnOneFileDoNotReuseEachOthersRows) {
    ASSERT_FALSE(open(libraryModel()));
    // Holding the first context and coordinator keeps that stack alive when the next open()
    // replaces the fixture's members.
    auto first = context;
    auto firstCoordinator = coordinator;
    ASSERT_FALSE(open(libraryModel()));
    auto second = context;
    // The order one, two, three makes the first stack insert again after the second has written.
    // Row keys it worked out from its own earlier save would then collide with the row of "two",
    // and a save would fail or fewer than three shelves would remain.
    for (const auto& [c, name] : {std::pair{first, "one"}, std::pair{second, "two"}, std::pair{first, "three"}}) {
        SCOPED_TRACE(name);
        cd::EntityDescription::insertNewObjectForEntityForName_inManagedObjectContext("Shelf", c)->setValue_forKey(name, "pName");
        ns::ErrorPtr error;
        EXPECT_TRUE(c->save(&error)) << (error ? error->description().UTF8String() : "");
    }
    EXPECT_EQ(fetch("Shelf").size(), 3u);
}

TEST_F(PersistentStore, ProtectedStoreFilesAreWalWithCompanionsAndOwnerOnly) {
    ASSERT_FALSE(open(libraryModel()));
    insert("Shelf")->setValue_forKey("A", "pName");
    ASSERT_TRUE(save());
    // The stack is let go before the files are examined. SQLite normally deletes the -wal and -shm
    // files when the last connection closes, yet here all three files are expected to remain.
    coordinator.reset();
    context.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        struct stat info {};
        ASSERT_EQ(stat(path(std::string("Store.sqlite") + suffix).c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: 0600 is read and write for
        // the owner and nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST_F(PersistentStore, ProtectedStoreFailsWhileProtectedDataIsUnavailable) {
    ASSERT_FALSE(open(libraryModel()));
    insert("Shelf")->setValue_forKey("A", "pName");
    ASSERT_TRUE(save());
    // Opening without options replaces the protected stack, and the two resets drop this one too,
    // so the bytes read next are those of a store at rest.
    open(libraryModel(), {});  // close it
    coordinator.reset();
    context.reset();
    const std::string before = ns::testing::readFile(path());

    // Stays in force for the rest of the test, so the last open succeeds because it asks for no
    // protection and not because the data became available again.
    cd::setProtectedDataAvailabilityProvider([] { return false; });
    ns::ErrorPtr error = open(libraryModel());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), cd::NSFileReadNoPermissionError);
    EXPECT_TRUE(coordinator->persistentStores().empty());
    // The refused open must not have touched the file, not even its header.
    EXPECT_EQ(ns::testing::readFile(path()), before);

    // The context over a coordinator without a store fetches nothing and cannot save.
    EXPECT_TRUE(fetch("Shelf").empty());
    // Inserting works without a store; the missing store is reported only when the context saves.
    insert("Shelf")->setValue_forKey("B", "pName");
    ns::ErrorPtr saveError;
    EXPECT_FALSE(context->save(&saveError));
    ASSERT_TRUE(saveError);
    EXPECT_EQ(saveError->code(), cd::NSPersistentStoreSaveError);

    // Unprotected stores open all the same.
    EXPECT_FALSE(open(libraryModel(), {}));
    // The one shelf is "A". "B" belonged to the context that could not save.
    EXPECT_EQ(fetch("Shelf").size(), 1u);
}

TEST_F(PersistentStore, AFileThatIsNoStoreIsLeftAlone) {
    // The file is written before the first open, so the store meets foreign content at its own
    // path. It must report it as corrupt and not replace it with a new database.
    ns::testing::writeFile(path(), "plain text, not a database");
    ns::ErrorPtr error = open(libraryModel());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), cd::NSFileReadCorruptFileError);
    EXPECT_EQ(ns::testing::readFile(path()), "plain text, not a database");
}

}  // namespace
