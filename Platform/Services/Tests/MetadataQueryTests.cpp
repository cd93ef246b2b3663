/*
 * Checks MetadataQuery, and the predicates it chooses its results with, against small files
 * written under Ubiquity/Documents of the sandbox home. The first two tests evaluate predicates on
 * hand-built items and run no query. The others share a fixture that signs an account in, prepares
 * a query matching any name and records its notifications. Since startQuery posts nothing before
 * it returns, a test starts the query, runs the loop until the finish notification is recorded and
 * only then reads the results. Later changes to the files are read from the update notification's
 * user info.
 */
#include "Platform/Services/MetadataQuery.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ServiceFaults.hpp"
#include "Platform/Services/UbiquityContainer.hpp"
#include "Platform/Testing/NotificationRecorder.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <filesystem>

namespace svc {
namespace {

using ns::testing::homePath;
using ns::testing::writeFile;

// An empty argument names the Documents folder itself, which is how SetUp creates it.
std::string documentsPath(const std::string& relative) { return homePath("Ubiquity/Documents/" + relative); }

// Keeps the order of the items, so comparing with a literal list checks the query's sorting as
// well as its choice. Every item must carry a text name, because the string is dereferenced
// without a check.
std::vector<std::string> namesOf(const std::vector<MetadataItemPtr>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item->valueForAttribute(NSMetadataItemFSNameKey).string()->UTF8String());
    return names;
}

// The user info must hold an array of MetadataItem objects under the key. Reducing them to names
// lets the added, changed and removed lists be compared like the results.
std::vector<std::string> namesIn(const ns::Notification& note, const ns::String& key) {
    std::vector<MetadataItemPtr> items;
    for (const ns::Id& value : *note.userInfo().objectForKey(key).array()) items.push_back(value.objectAs<const MetadataItem>());
    return namesOf(items);
}

// Items answer predicates on their attributes, the way a query chooses its results.
TEST(MetadataItemPredicates, MatchNamesByFormat) {
    // In each format %K takes the attribute's name and %@ the pattern. LIKE has to cover the whole
    // name, so "*.txt" refuses "notes.txt.bak", and "?" stands for exactly one character: in
    // "ntes.txt" it uses up the "t" and the rest no longer fits. [c] ignores case and [d] accents,
    // whether the accent is part of the letter or a combining mark after it. With == a "*" is an
    // ordinary character.
    struct Case {
        const char* format;
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"%K LIKE %@", "*", "anything.txt", true},
        {"%K LIKE %@", "*", "", true},
        {"%K LIKE %@", "*.txt", "notes.txt", true},
        {"%K LIKE %@", "*.txt", "notes.txt.bak", false},
        {"%K LIKE %@", "*.txt", "NOTES.TXT", false},
        {"%K LIKE[c] %@", "*.txt", "NOTES.TXT", true},
        {"%K LIKE %@", "n?tes*", "notes.txt", true},
        {"%K LIKE %@", "n?tes*", "ntes.txt", false},
        {"%K LIKE %@", "a*b*c", "aXXbYYc", true},
        {"%K LIKE %@", "a*b*c", "aXXcYYb", false},
        {"%K LIKE %@", "cafe*", "caf\u00e9.txt", false},
        {"%K LIKE[d] %@", "cafe*", "caf\u00e9.txt", true},
        {"%K LIKE[d] %@", "cafe*", "cafe\u0301.txt", true},
        {"%K LIKE[d] %@", "CAFE*", "caf\u00e9.txt", false},
        {"%K LIKE[cd] %@", "CAFE*", "caf\u00e9.txt", true},
        {"%K LIKE[cd] %@", "CAFE*", "cafe.txt", true},
        {"%K == %@", "notes.txt", "notes.txt", true},
        {"%K == %@", "notes.txt", "Notes.txt", false},
        {"%K ==[c] %@", "notes.txt", "Notes.txt", true},
        {"%K == %@", "*", "notes.txt", false},
        {"%K CONTAINS %@", "ote", "notes.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.pattern + " / " + c.name);
        auto predicate = ns::Predicate::predicateWithFormat(c.format, NSMetadataItemFSNameKey, c.pattern);
        // The name is the item's only attribute, so nothing else can decide the outcome.
        auto item = std::make_shared<MetadataItem>(ns::Dictionary{{NSMetadataItemFSNameKey, ns::Id(c.name)}});
        EXPECT_EQ(predicate->evaluateWithObject(ns::Id(item)), c.matches);
    }
}

// The pattern "*" matches even an empty name in the table above, so a refusal here comes from the
// missing attribute or its type and not from the pattern.
TEST(MetadataItemPredicates, MissingOrNonTextAttributesAndNonTextPatternsNeverMatch) {
    auto everything = ns::Predicate::predicateWithFormat("%K LIKE[c] %@", NSMetadataItemFSNameKey, "*");
    auto item = [](ns::Dictionary attributes) { return ns::Id(std::make_shared<MetadataItem>(std::move(attributes))); };
    EXPECT_FALSE(everything->evaluateWithObject(item(ns::Dictionary{})));
    EXPECT_FALSE(everything->evaluateWithObject(item(ns::Dictionary{{NSMetadataItemFSNameKey, ns::Id(7)}})));
    // The number 3 is not turned into the text "3"; if it were, this item would match.
    EXPECT_FALSE(ns::Predicate::predicateWithFormat("%K LIKE %@", NSMetadataItemFSNameKey, ns::Id(3))
                     ->evaluateWithObject(item(ns::Dictionary{{NSMetadataItemFSNameKey, ns::Id("3")}})));
    // The key is printed bare and the pattern in quotes, with the [c] option kept.
    EXPECT_EQ(everything->predicateFormat(), ns::String("NSMetadataItemFSNameKey LIKE[c] \"*\""));
}

class MetadataQueryTests : public ns::testing::PlatformTest {
protected:
    // A failed sign-in is a fatal failure, and gtest then does not run the test's body.
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_EQ(UbiquityContainer::setAccountSignedIn(true), nullptr);
        std::filesystem::create_directories(documentsPath(""));
        query = std::make_shared<MetadataQuery>();
        query->setSearchScopes({ns::Id(NSMetadataQueryUbiquitousDocumentsScope)});
        // Matches any name; a test that needs another choice sets its own predicate before it
        // starts the query.
        query->setPredicate(ns::Predicate::predicateWithFormat("%K LIKE %@", NSMetadataItemFSNameKey, "*"));
        // With no names listed the recorder takes start, finish and update notifications alike, so
        // a test can compare the whole sequence and notice an extra one.
        notes = std::make_unique<ns::testing::NotificationRecorder>(std::vector<ns::String>{}, ns::Id(query));
    }
    // Looks through everything recorded so far, so it stays true until the notes are cleared.
    bool gathered() const { return notes->contains(NSMetadataQueryDidFinishGatheringNotification); }
    void startAndGather() {
        ASSERT_TRUE(query->startQuery());
        // The wait has a limit: a gathering that never finishes fails the next assertion instead
        // of hanging the test.
        runUntil([this] { return gathered(); }, 0.5);
        ASSERT_TRUE(gathered());
    }

    std::shared_ptr<MetadataQuery> query;
    std::unique_ptr<ns::testing::NotificationRecorder> notes;
};

// Lays out one entry of each kind. The package and the link to a file count as items, while the
// hidden file, the plain folders and the link to a folder do not appear.
TEST_F(MetadataQueryTests, GathersEveryFileAndPackageButNoFolder) {
    writeFile(documentsPath("b.txt"), "bb");
    writeFile(documentsPath("Sub/c.txt"), "c");
    // Two files of 4 and 5 bytes in one package: they must come out as a single item of 9 bytes.
    writeFile(documentsPath("Letter.rtfd/TXT.rtf"), "rich");
    writeFile(documentsPath("Letter.rtfd/image.png"), "image");
    writeFile(documentsPath(".hidden"), "h");
    std::filesystem::create_directories(documentsPath("Empty"));
    // The target lies outside Documents, so only the link can bring it into the results.
    writeFile(homePath("Elsewhere/real.txt"), "real");
    ns::testing::makeLink(homePath("Elsewhere/real.txt"), documentsPath("a-link.txt"));
    ns::testing::makeLink(homePath("Elsewhere"), documentsPath("folder-link"));

    ASSERT_TRUE(query->startQuery());
    EXPECT_TRUE(notes->empty()) << "nothing is posted inside startQuery";
    EXPECT_TRUE(query->isGathering());
    runUntil([this] { return gathered(); }, 0.5);

    EXPECT_EQ(notes->names(), (std::vector<std::string>{"NSMetadataQueryDidStartGatheringNotification",
                                                     "NSMetadataQueryDidFinishGatheringNotification"}));
    EXPECT_FALSE(query->isGathering());
    // In path order: "Sub/c.txt" sorts before "a-link.txt".
    EXPECT_EQ(namesOf(query->results()), (std::vector<std::string>{"Letter.rtfd", "c.txt", "a-link.txt", "b.txt"}));

    // Sorting goes by path and not by name, otherwise "a-link.txt" would come before "c.txt". That
    // puts b.txt last, at index 3.
    MetadataItemPtr b = query->resultAtIndex(3);
    EXPECT_EQ(b->valueForAttribute(NSMetadataItemFSSizeKey).unsignedIntegerValue(), 2u);
    EXPECT_EQ(b->valueForAttribute(NSMetadataItemURLKey).objectAs<const ns::URL>()->path(), ns::String(documentsPath("b.txt")));
    EXPECT_NE(b->valueForAttribute(NSMetadataItemFSCreationDateKey).date(), nullptr);
    EXPECT_NE(b->valueForAttribute(NSMetadataItemFSContentChangeDateKey).date(), nullptr);
    EXPECT_EQ(query->resultAtIndex(0)->valueForAttribute(NSMetadataItemFSSizeKey).unsignedIntegerValue(), 9u)
        << "a package counts what its files hold";
    // The 4 bytes are those of "real"; the link itself holds only the path of its target.
    EXPECT_EQ(query->resultAtIndex(2)->valueForAttribute(NSMetadataItemFSSizeKey).unsignedIntegerValue(), 4u)
        << "a link reports the file it leads to";
    // Four results make 0 to 3 the valid indexes, so 4 is the first one that raises.
    EXPECT_THROW(query->resultAtIndex(4), ns::Exception);
}

TEST_F(MetadataQueryTests, ThePredicateChoosesTheResults) {
    writeFile(documentsPath("a.txt"), "a");
    writeFile(documentsPath("b.md"), "b");
    query->setPredicate(ns::Predicate::predicateWithFormat("%K LIKE %@", NSMetadataItemFSNameKey, "*.md"));
    startAndGather();
    EXPECT_EQ(namesOf(query->results()), (std::vector<std::string>{"b.md"}));
}

TEST_F(MetadataQueryTests, APredicateThatRaisesOnAnItemChoosesNothingAndTheQueryFinishes) {
    writeFile(documentsPath("a.txt"), "a");
    // The key path asks the item's URL for a key it does not have, so evaluating it raises. That
    // counts as no match, and the finish notification must still arrive.
    query->setPredicate(ns::Predicate::predicateWithFormat("NSMetadataItemURLKey.pNoSuchKey == 1"));
    startAndGather();
    EXPECT_EQ(query->resultCount(), 0);
}

TEST_F(MetadataQueryTests, WithoutAnAccountGatheringFindsNothing) {
    writeFile(documentsPath("a.txt"), "a");
    ASSERT_EQ(UbiquityContainer::setAccountSignedIn(false), nullptr);
    // Without an account the query still starts and still posts its finish notification; only the
    // results are empty.
    startAndGather();
    EXPECT_EQ(query->resultCount(), 0);
}

TEST_F(MetadataQueryTests, AQueryRefusesToStartWithoutAPredicateWhileRunningOrWhenScripted) {
    auto bare = std::make_shared<MetadataQuery>();
    EXPECT_FALSE(bare->startQuery()) << "no predicate";

    // The injected fault is used up by one start: the next startQuery fails, and the one after it
    // succeeds on the same query.
    ServiceFaults::inject(ServiceFault::MetadataQueryStart);
    EXPECT_FALSE(query->startQuery()) << "scripted refusal";
    EXPECT_FALSE(query->isStarted());
    EXPECT_TRUE(query->startQuery());
    EXPECT_FALSE(query->startQuery()) << "already running";
    // Lets the gathering that was started run out before the test ends.
    runUntilIdle();
}

TEST_F(MetadataQueryTests, AQueryStoppedWhileGatheringPostsNothingMore) {
    writeFile(documentsPath("a.txt"), "a");
    ASSERT_TRUE(query->startQuery());
    query->stopQuery();
    // A condition that is never true keeps the loop running for the whole limit, so a notification
    // posted late would be recorded. The stop comes before the loop has run at all, so even the
    // start notification must stay away.
    runUntil([] { return false; }, 3.0);
    EXPECT_TRUE(notes->empty());
    EXPECT_TRUE(query->isStopped());
}

TEST_F(MetadataQueryTests, UpdatesReportAddedChangedAndRemovedItemsUntilStopped) {
    writeFile(documentsPath("kept.txt"), "k");
    writeFile(documentsPath("changed.txt"), "1");
    writeFile(documentsPath("removed.txt"), "r");
    startAndGather();
    // Without this the wait below would end at once on the notifications of the gathering.
    notes->clear();

    writeFile(documentsPath("added.txt"), "a");
    // The file grows from one byte to two, so its size differs even if both writes carry the same
    // time.
    writeFile(documentsPath("changed.txt"), "12");
    std::filesystem::remove(documentsPath("removed.txt"));
    runUntil([this] { return !notes->empty(); }, 1.5);
    // The three changes arrive together in one notification, each under its own key.
    ASSERT_EQ(notes->names(), (std::vector<std::string>{"NSMetadataQueryDidUpdateNotification"}));
    EXPECT_EQ(namesIn(notes->notifications()[0], NSMetadataQueryUpdateAddedItemsKey), (std::vector<std::string>{"added.txt"}));
    EXPECT_EQ(namesIn(notes->notifications()[0], NSMetadataQueryUpdateChangedItemsKey), (std::vector<std::string>{"changed.txt"}));
    EXPECT_EQ(namesIn(notes->notifications()[0], NSMetadataQueryUpdateRemovedItemsKey), (std::vector<std::string>{"removed.txt"}));
    EXPECT_EQ(namesOf(query->results()), (std::vector<std::string>{"added.txt", "changed.txt", "kept.txt"}));

    // Nothing changed: no notification.
    notes->clear();
    // Waits longer than the 1.5 allowed for an update above, so silence here means that none was
    // due.
    runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(notes->empty());

    query->disableUpdates();
    writeFile(documentsPath("later.txt"), "l");
    runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(notes->empty()) << "updates are off";
    // The file written while updates were off is not lost: it is reported as added once they are
    // on again.
    query->enableUpdates();
    runUntil([this] { return !notes->empty(); }, 1.5);
    ASSERT_EQ(notes->notifications().size(), 1u);
    EXPECT_EQ(namesIn(notes->notifications()[0], NSMetadataQueryUpdateAddedItemsKey), (std::vector<std::string>{"later.txt"}));

    notes->clear();
    query->stopQuery();
    writeFile(documentsPath("after-stop.txt"), "s");
    runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(notes->empty());
    // The four are added.txt, changed.txt, kept.txt and later.txt; after-stop.txt came too late to
    // count.
    EXPECT_EQ(query->resultCount(), 4) << "results stay readable after stopping";
}

}  // namespace
}  // namespace svc
