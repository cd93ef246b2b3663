/*
 * Checks how saving, deleting, inserting and fetching through a context answer when they succeed
 * and when they fail, by return value and by the exact log lines. Each test gets the fixture's
 * two-entity store, and SetUp puts the static hook switches back to Nothing. Failures are armed in
 * two ways: the switches on TKNote make its save or delete hook throw, and the cd::testing calls
 * make the next save or fetch fail. A LogCapture is created after the setup steps, so the lines
 * compared come from the calls under test.
 */
#include "Platform/Testing/LogCapture.hpp"
#include "Toolkit/Data/Tests/ToolkitStoreFixture.hpp"

namespace {

namespace Additions = NSManagedObjectContext_NYXAdditions;
using NSManagedObjectContextAdditions = ToolkitStore;
using Lines = std::vector<std::string>;

TEST_F(NSManagedObjectContextAdditions, SaveAnswersYesOrLogsOneLineAndAnswersNo) {
    struct Case {
        const char* label;
        // Runs after the note is inserted and just before the save.
        std::function<void()> arrange;
        bool saved;
        // The complete expected output; an empty list means that nothing may be logged, as for a
        // thrown value that is no ns::Exception.
        Lines log;
    };
    const Case cases[] = {
        {"success", [] {}, true, {}},
        {"error", [] { cd::testing::failNextSave(ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, 134030, "Disk full")); },
         false, {"Error while saving Managed Object Context: Disk full"}},
        {"failure without an error", [] { cd::testing::failNextSave(nullptr); }, false,
         {"Unknown error while saving Managed Object Context"}},
        {"exception", [] { TKNote::raiseOnSave = TKNote::Raise::Exception; }, false,
         {"Exception while saving NSManagedObjectContext: hook refused"}},
        {"anything else thrown", [] { TKNote::raiseOnSave = TKNote::Raise::Other; }, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Gives each save a pending change, and a TKNote whose willSave hook can throw. The
        // mandatory pTitle is filled by its default "t", so validation does not disturb the cases.
        TKNote::insertIntoManagedObjectContext(context)->setValue_forKey("n", u"pName");
        c.arrange();
        ns::testing::LogCapture capture;
        EXPECT_EQ(Additions::save(context), c.saved);
        EXPECT_EQ(capture.lines(), c.log);
        // The switch is static and a refused save leaves its note pending, so both are undone here
        // to keep one case from leaking into the next.
        TKNote::raiseOnSave = TKNote::Raise::Nothing;
        context->rollback();
    }
    EXPECT_FALSE(Additions::save(nullptr));
}

TEST_F(NSManagedObjectContextAdditions, ValidationFailureIsOneLogLine) {
    auto note = TKNote::insertIntoManagedObjectContext(context);
    // Replaces the default "t", without which the note would pass validation.
    note->setValue_forKey(ns::Id(), u"pTitle");  // mandatory
    ns::testing::LogCapture capture;
    EXPECT_FALSE(Additions::save(context));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "Error while saving Managed Object Context: pTitle is a required value of TKNote.");
}

TEST_F(NSManagedObjectContextAdditions, DeleteSingleObjectRefusesNilDeletedAndFaults) {
    // No pages, only the saved notes "a" to "c"; the context is reset afterwards, so the fetch
    // below brings them back as faults.
    writePagesAndNotes({});
    auto notes = *TKNote::fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pName", true, context);
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_TRUE(notes[0]->isFault());
    ns::testing::LogCapture capture;
    Additions::deleteSingleObject(context, nullptr);
    Additions::deleteSingleObject(context, notes[0]);  // untouched since the fetch
    EXPECT_FALSE(notes[0]->isDeleted());
    notes[1]->pName();  // touched: no longer a fault
    Additions::deleteSingleObject(context, notes[1]);
    EXPECT_TRUE(notes[1]->isDeleted());
    Additions::deleteSingleObject(context, notes[1]);
    // Set only now, since the hook would also have refused the deletion of notes[1] above.
    TKNote::raiseOnDelete = TKNote::Raise::Exception;
    notes[2]->pName();
    Additions::deleteSingleObject(context, notes[2]);
    // Five calls but four lines: the one deletion that succeeds, the first of notes[1], logs
    // nothing.
    EXPECT_EQ(capture.lines(), (Lines{"Could not delete NSManagedObject - the object is nil",
                                      "Could not delete NSManagedObject - the object is fault",
                                      "Could not delete NSManagedObject - the object is deleted",
                                      "Failed to delete object with exception: hook refused"}));
}

TEST_F(NSManagedObjectContextAdditions, DeleteObjectsDeletesEachInOrder) {
    auto a = TKNote::insertIntoManagedObjectContext(context);
    auto b = TKNote::insertIntoManagedObjectContext(context);
    ns::testing::LogCapture capture;
    // The nil entry is logged without stopping the deletion of b, and the repeated a is refused
    // because its first entry has already deleted it.
    Additions::deleteObjects(context, {a, nullptr, b, a});
    EXPECT_TRUE(a->isDeleted());
    EXPECT_TRUE(b->isDeleted());
    EXPECT_EQ(capture.lines(), (Lines{"Could not delete NSManagedObject - the object is nil",
                                      "Could not delete NSManagedObject - the object is deleted"}));
}

TEST_F(NSManagedObjectContextAdditions, InsertsAndFetchesByEntityName) {
    auto inserted = Additions::insertObjectWithEntityName(context, u"TKPage");
    ASSERT_TRUE(std::dynamic_pointer_cast<TKPage>(inserted));
    // An unknown entity name throws on insertion, whereas a fetch request for one gives nil and a
    // log line.
    EXPECT_THROW(Additions::insertObjectWithEntityName(context, u"Unknown"), ns::Exception);
    EXPECT_FALSE(Additions::insertObjectWithEntityName(nullptr, u"TKPage"));

    // Pending objects count: the nil predicate finds the new page; a predicate
    // that matches nothing gives nil.
    EXPECT_EQ(Additions::fetchSingleObjectWithEntityName_andPredicate(context, u"TKPage", nullptr), inserted);
    EXPECT_FALSE(Additions::fetchSingleObjectWithEntityName_andPredicate(context, u"TKNote", nullptr));
    // The page's pIndex was never set, so it cannot equal 5.
    EXPECT_FALSE(Additions::fetchSingleObjectWithEntityName_andPredicate(
        context, u"TKPage", ns::Predicate::predicateWithFormat("pIndex == 5")));

    auto sorted = Additions::fetchObjectsWithEntityName_sortDescriotors_andPredicate(
        context, u"TKPage", {ns::SortDescriptor("pIndex", true)}, ns::Predicate::predicateWithValue(true));
    ASSERT_TRUE(sorted);
    EXPECT_EQ(sorted->size(), 1u);
}

TEST_F(NSManagedObjectContextAdditions, FailedFetchesGiveNilAndOnlyExceptionsAreLogged) {
    writePagesAndNotes({0, 1});
    ns::testing::LogCapture capture;
    cd::testing::failNextFetch(ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, 134180, "I/O"));
    EXPECT_FALSE(Additions::executeFetchRequest(context, TKPage::fetchRequestWithMyEntity()));
    EXPECT_TRUE(capture.lines().empty());
    // Each armed failure serves one fetch, so it is armed again before the next; nullptr stands
    // for a failure that brings no error object.
    cd::testing::failNextFetch(nullptr);
    EXPECT_FALSE(Additions::fetchSingleObjectWithEntityName_andPredicate(context, u"TKPage", nullptr));
    cd::testing::failNextFetch(nullptr);
    EXPECT_FALSE(TKPage::fetchAllFromManagedObjectContext(context));  // the class fetches pass nil on
    // Drops whatever the two fetches above logged, so that the count below belongs to the unknown
    // entity alone.
    capture.clear();
    EXPECT_FALSE(Additions::executeFetchRequest(context, cd::FetchRequest::fetchRequestWithEntityName(u"Unknown")));
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.lines()[0].starts_with("Exception while executing fetch request: ")) << capture.lines()[0];
    // and a fetch that works again afterwards
    EXPECT_EQ(TKPage::fetchAllFromManagedObjectContext(context)->size(), 2u);
}

}  // namespace
