/*
 * Checks the class operations that entity classes inherit from NSManagedObject_NXAdditions, using
 * the test entities TKNote and TKPage. The fixture supplies the context and writes pages with the
 * given indexes along with three notes named a, b and c. TKNote is used where the inherited
 * behaviour is wanted, while TKPage has its own fetch of everything and its own counting funnel,
 * which show that inherited calls go through the receiving class. Fetch results are reduced to
 * plain vectors by two helpers before they are compared.
 */
#include "Toolkit/Data/Tests/ToolkitStoreFixture.hpp"

#include <algorithm>

namespace {

// Keeps the fetched order, because the sort tests depend on it. A page without an index appears as
// -99, and a nil result gives the same empty vector as a fetch with no match.
std::vector<ns::Integer> indexes(const TKPage::Result& pages) {
    std::vector<ns::Integer> out;
    if (pages)
        for (const auto& page : *pages) out.push_back(page->pIndex().value_or(-99));
    return out;
}

// Sorts the names, since a fetch without sort descriptors promises no order. A nil result becomes
// an empty vector here too, so tests that care about nil check the result itself.
std::vector<std::string> names(const TKNote::Result& notes) {
    std::vector<std::string> out;
    if (notes)
        for (const auto& note : *notes) out.push_back(note->pName().value_or("nil").UTF8String());
    std::sort(out.begin(), out.end());
    return out;
}

using NSManagedObjectAdditions = ToolkitStore;

TEST_F(NSManagedObjectAdditions, EntityNameIsTheClassName) {
    EXPECT_EQ(TKNote::entityName(), ns::String("TKNote"));
    EXPECT_EQ(TKPage::entityName(), ns::String("TKPage"));
    EXPECT_EQ(TKNote::fetchRequestWithMyEntity()->entityName, ns::String("TKNote"));
    auto note = TKNote::insertIntoManagedObjectContext(context);
    // The pointer is set only if the new object could be cast to TKNote, so this also shows that
    // the entity produced its own class and not a plain managed object.
    ASSERT_TRUE(note);
    EXPECT_EQ(note->entity().name, ns::String("TKNote"));
    EXPECT_TRUE(note->isInserted());
    EXPECT_EQ(note->managedObjectContext(), context);
}

// Every operation that takes a context is called without one. The store is filled first, so that a
// nil answer cannot be mistaken for an empty store and the final fetch can show that nothing was
// removed.
TEST_F(NSManagedObjectAdditions, NilContextGivesNilAndDoesNothing) {
    writePagesAndNotes({0});
    const cd::ContextPtr none;
    EXPECT_FALSE(TKNote::insertIntoManagedObjectContext(none));
    EXPECT_FALSE(TKNote::fetchAllFromManagedObjectContext(none));
    EXPECT_FALSE(TKNote::fetchAllWithPredicate_fromManagedObjectContext(ns::Predicate::predicateWithValue(true), none));
    EXPECT_FALSE(TKNote::fetchAllWithSortDescriptors_fromManagedObjectContext({}, none));
    EXPECT_FALSE(TKNote::fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pName", true, none));
    EXPECT_FALSE(TKNote::fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(nullptr, {}, none));
    EXPECT_FALSE(TKNote::fetchRequestWithPredicateFormat_andArguments_fromManagedObjectContext(u"pName != nil", {}, none));
    EXPECT_FALSE(TKNote::fetchAllWithPredicateFormat_arguments_sortDescriptorKey_ascending_fromManagedObjectContext(
        u"pName != nil", {}, u"pName", true, none));
    TKNote::deleteAllFromManagedObjectContext(none);
    // The working context must not have been touched by the calls above; all three notes are still
    // there.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(names(TKNote::fetchAllFromManagedObjectContext(context)), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(NSManagedObjectAdditions, FetchesFilterAndSortTheClassesObjects) {
    // Written in the order 2, 0, 1, which matches neither sort direction, so a fetch that ignored
    // its descriptors would be likely to show.
    writePagesAndNotes({2, 0, 1});
    EXPECT_EQ(names(TKNote::fetchAllFromManagedObjectContext(context)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(names(TKNote::fetchAllWithPredicate_fromManagedObjectContext(
                  ns::Predicate::predicateWithFormat("pName != 'b'"), context)),
              (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(indexes(TKPage::fetchAllWithSortDescriptors_fromManagedObjectContext({ns::SortDescriptor("pIndex", false)},
                                                                                   context)),
              (std::vector<ns::Integer>{2, 1, 0}));
    EXPECT_EQ(indexes(TKPage::fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pIndex", true, context)),
              (std::vector<ns::Integer>{0, 1, 2}));
    // Filter and order together: "pIndex > 0" drops page 0, and the descending sort leaves 2, 1.
    EXPECT_EQ(indexes(TKPage::fetchAllWithPredicate_andSortDescriptors_fromManagedObjectContext(
                  ns::Predicate::predicateWithFormat("pIndex > %d", 0), {ns::SortDescriptor("pIndex", false)}, context)),
              (std::vector<ns::Integer>{2, 1}));
    // The argument array fills the %@, giving "pIndex < 2"; pages 0 and 1 remain and come back
    // descending as 1, 0.
    EXPECT_EQ(indexes(TKPage::fetchAllWithPredicateFormat_arguments_sortDescriptorKey_ascending_fromManagedObjectContext(
                  u"pIndex < %@", ns::Array{2}, u"pIndex", false, context)),
              (std::vector<ns::Integer>{1, 0}));
    // With a context the format operation answers objects; without one it builds a request.
    auto objects = TKNote::fetchRequestWithPredicateFormat_andArguments_fromManagedObjectContext(u"pName == %@", ns::Array{"c"},
                                                                                                context);
    EXPECT_EQ(names(objects), (std::vector<std::string>{"c"}));
    auto request = TKNote::fetchRequestWithPredicateFormat_andArguments(u"pName == %@", ns::Array{"c"});
    EXPECT_EQ(request->entityName, ns::String("TKNote"));
    // The string argument is put in as a quoted literal, so the printed predicate reads "c" in
    // double quotes where the format had %@.
    EXPECT_EQ(request->predicate->predicateFormat(), ns::String("pName == \"c\""));
    EXPECT_TRUE(request->sortDescriptors.empty());
}

TEST_F(NSManagedObjectAdditions, RequestBuildersSetWhatTheyName) {
    auto predicate = ns::Predicate::predicateWithFormat("pIndex > 1");
    // The keys and directions are parallel lists: entry n of each describes sort descriptor n. The
    // requests are only inspected and not run, so the sort keys "a" and "b" are merely carried
    // through.
    struct Case { const char* label; cd::FetchRequestPtr request; bool hasPredicate; std::vector<std::string> keys; std::vector<bool> ascending; };
    const Case cases[] = {
        {"predicate", TKPage::fetchRequestWithPredicate(predicate), true, {}, {}},
        {"predicate and sorts", TKPage::fetchRequestWithPredicate_sortDescriptors(predicate, {ns::SortDescriptor("pIndex", false)}),
         true, {"pIndex"}, {false}},
        {"format, key and order", TKPage::fetchRequestWithPredicateFormat_arguments_sortDescriptorKey_ascending(
                                      u"pIndex > %d", ns::Array{1}, u"pIndex", true),
         true, {"pIndex"}, {true}},
        {"sorts", TKPage::fetchRequestWithSortDescriptors({ns::SortDescriptor("a", true), ns::SortDescriptor("b", false)}),
         false, {"a", "b"}, {true, false}},
        {"key and order", TKPage::fetchRequestWithSortDescriptorKey_ascending(u"pIndex", false), false, {"pIndex"}, {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.request->entityName, ns::String("TKPage"));
        EXPECT_EQ(bool(c.request->predicate), c.hasPredicate);
        if (c.hasPredicate) {
            // Both ways of making the predicate must print alike: the row built from "pIndex > %d"
            // with the argument 1 gives the same text as the ready-made predicate.
            EXPECT_EQ(c.request->predicate->predicateFormat(), ns::String("pIndex > 1"));
        }
        // The descriptors are taken apart so that their number, order, keys and directions can be
        // compared with the row.
        std::vector<std::string> keys;
        std::vector<bool> ascending;
        for (const auto& d : c.request->sortDescriptors) {
            keys.push_back(d.key().UTF8String());
            ascending.push_back(d.ascending());
        }
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(ascending, c.ascending);
    }
}

// The mixin calls its operations through Derived, so a version declared in TKPage replaces the
// inherited one even for calls made inside the mixin. Calling them on the mixin itself would skip
// TKPage's sorting and leave the counter at 0.
TEST_F(NSManagedObjectAdditions, TheReceivingClassesOwnOperationsWin) {
    writePagesAndNotes({2, 0, 1});
    // The class's own fetch of everything sorts by index ...
    EXPECT_EQ(indexes(TKPage::fetchAllFromManagedObjectContext(context)), (std::vector<ns::Integer>{0, 1, 2}));
    // ... and every inherited fetch ends in the class's own funnel.
    TKPage::funnelCalls = 0;
    // Three inherited fetches, with a null predicate, no descriptors and a single key, each add
    // one to the counter, which gives the 3 expected below.
    TKPage::fetchAllWithPredicate_fromManagedObjectContext(nullptr, context);
    TKPage::fetchAllWithSortDescriptors_fromManagedObjectContext({}, context);
    TKPage::fetchAllWithSortDescriptorKey_ascending_fromManagedObjectContext(u"pIndex", true, context);
    EXPECT_EQ(TKPage::funnelCalls, 3);
    // deleteAll goes through the class's fetch of everything, and deletes faults too.
    TKPage::funnelCalls = 0;
    TKPage::deleteAllFromManagedObjectContext(context);
    // The one call comes from TKPage's own fetch of everything; deleting the objects it returns
    // adds no further fetch.
    EXPECT_EQ(TKPage::funnelCalls, 1);
    // Until the save the three pages are only marked as deleted in the context. After it the page
    // fetch is empty, while the three notes are untouched because the delete covers a single
    // entity.
    EXPECT_EQ(context->deletedObjects().size(), 3u);
    ASSERT_TRUE(save());
    EXPECT_TRUE(indexes(TKPage::fetchAllFromManagedObjectContext(context)).empty());
    EXPECT_EQ(names(TKNote::fetchAllFromManagedObjectContext(context)).size(), 3u);
}

}  // namespace
