#include "Platform/Services/MetadataQuery.hpp"

#include "Platform/Foundation/Exception.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/URL.hpp"
#include "Platform/Services/ServiceFaults.hpp"
#include "Platform/Services/Tests/ServiceTestFiles.hpp"
#include "Platform/Services/UbiquityContainer.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <filesystem>

namespace svc {
namespace {

using svc::testing::homePath;
using svc::testing::writeFile;

std::string documentsPath(const std::string& relative) { return homePath("Ubiquity/Documents/" + relative); }

std::vector<std::string> namesOf(const std::vector<MetadataItemPtr>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item->valueForAttribute(NSMetadataItemFSNameKey).string()->UTF8String());
    return names;
}

std::vector<std::string> namesIn(const ns::Notification& note, const ns::String& key) {
    std::vector<MetadataItemPtr> items;
    for (const ns::Id& value : *note.userInfo().objectForKey(key).array()) items.push_back(value.objectAs<const MetadataItem>());
    return namesOf(items);
}

class MetadataQueryTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_EQ(UbiquityContainer::setAccountSignedIn(true), nullptr);
        std::filesystem::create_directories(documentsPath(""));
        query = std::make_shared<MetadataQuery>();
        query->setSearchScopes({ns::Id(NSMetadataQueryUbiquitousDocumentsScope)});
        query->setPredicate(MetadataPredicate::predicateWithFormat("%K LIKE %@", NSMetadataItemFSNameKey, ns::Id("*")));
        token = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
            std::nullopt, ns::Id(query), [this](const ns::Notification& note) { notes.push_back(note); });
    }
    std::vector<std::string> noteNames() const {
        std::vector<std::string> names;
        for (const auto& note : notes) names.push_back(note.name().UTF8String());
        return names;
    }
    bool gathered() {
        for (const auto& note : notes)
            if (note.name() == NSMetadataQueryDidFinishGatheringNotification) return true;
        return false;
    }
    void startAndGather() {
        ASSERT_TRUE(query->startQuery());
        runUntil([this] { return gathered(); }, 0.5);
        ASSERT_TRUE(gathered());
    }

    std::shared_ptr<MetadataQuery> query;
    ns::ObjectPtr token;
    std::vector<ns::Notification> notes;
};

TEST_F(MetadataQueryTests, GathersEveryFileAndPackageButNoFolder) {
    writeFile(documentsPath("b.txt"), "bb");
    writeFile(documentsPath("Sub/c.txt"), "c");
    writeFile(documentsPath("Letter.rtfd/TXT.rtf"), "rich");
    writeFile(documentsPath("Letter.rtfd/image.png"), "image");
    writeFile(documentsPath(".hidden"), "h");
    std::filesystem::create_directories(documentsPath("Empty"));
    writeFile(homePath("Elsewhere/real.txt"), "real");
    svc::testing::makeLink(homePath("Elsewhere/real.txt"), documentsPath("a-link.txt"));
    svc::testing::makeLink(homePath("Elsewhere"), documentsPath("folder-link"));

    ASSERT_TRUE(query->startQuery());
    EXPECT_TRUE(notes.empty()) << "nothing is posted inside startQuery";
    EXPECT_TRUE(query->isGathering());
    runUntil([this] { return gathered(); }, 0.5);

    EXPECT_EQ(noteNames(), (std::vector<std::string>{"NSMetadataQueryDidStartGatheringNotification",
                                                     "NSMetadataQueryDidFinishGatheringNotification"}));
    EXPECT_FALSE(query->isGathering());
    // In path order: "Sub/c.txt" sorts before "a-link.txt".
    EXPECT_EQ(namesOf(query->results()), (std::vector<std::string>{"Letter.rtfd", "c.txt", "a-link.txt", "b.txt"}));

    MetadataItemPtr b = query->resultAtIndex(3);
    EXPECT_EQ(b->valueForAttribute(NSMetadataItemFSSizeKey).unsignedIntegerValue(), 2u);
    EXPECT_EQ(b->valueForAttribute(NSMetadataItemURLKey).objectAs<const ns::URL>()->path(), ns::String(documentsPath("b.txt")));
    EXPECT_NE(b->valueForAttribute(NSMetadataItemFSCreationDateKey).date(), nullptr);
    EXPECT_NE(b->valueForAttribute(NSMetadataItemFSContentChangeDateKey).date(), nullptr);
    EXPECT_EQ(query->resultAtIndex(0)->valueForAttribute(NSMetadataItemFSSizeKey).unsignedIntegerValue(), 9u)
        << "a package counts what its files hold";
    EXPECT_EQ(query->resultAtIndex(2)->valueForAttribute(NSMetadataItemFSSizeKey).unsignedIntegerValue(), 4u)
        << "a link reports the file it leads to";
    EXPECT_THROW(query->resultAtIndex(4), ns::Exception);
}

TEST_F(MetadataQueryTests, ThePredicateChoosesTheResults) {
    writeFile(documentsPath("a.txt"), "a");
    writeFile(documentsPath("b.md"), "b");
    query->setPredicate(MetadataPredicate::predicateWithFormat("%K LIKE %@", NSMetadataItemFSNameKey, ns::Id("*.md")));
    startAndGather();
    EXPECT_EQ(namesOf(query->results()), (std::vector<std::string>{"b.md"}));
}

TEST_F(MetadataQueryTests, WithoutAnAccountGatheringFindsNothing) {
    writeFile(documentsPath("a.txt"), "a");
    ASSERT_EQ(UbiquityContainer::setAccountSignedIn(false), nullptr);
    startAndGather();
    EXPECT_EQ(query->resultCount(), 0);
}

TEST_F(MetadataQueryTests, AQueryRefusesToStartWithoutAPredicateWhileRunningOrWhenScripted) {
    auto bare = std::make_shared<MetadataQuery>();
    EXPECT_FALSE(bare->startQuery()) << "no predicate";

    ServiceFaults::inject(ServiceFault::MetadataQueryStart);
    EXPECT_FALSE(query->startQuery()) << "scripted refusal";
    EXPECT_FALSE(query->isStarted());
    EXPECT_TRUE(query->startQuery());
    EXPECT_FALSE(query->startQuery()) << "already running";
    runUntilIdle();
}

TEST_F(MetadataQueryTests, AQueryStoppedWhileGatheringPostsNothingMore) {
    writeFile(documentsPath("a.txt"), "a");
    ASSERT_TRUE(query->startQuery());
    query->stopQuery();
    runUntil([] { return false; }, 3.0);
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(query->isStopped());
}

TEST_F(MetadataQueryTests, UpdatesReportAddedChangedAndRemovedItemsUntilStopped) {
    writeFile(documentsPath("kept.txt"), "k");
    writeFile(documentsPath("changed.txt"), "1");
    writeFile(documentsPath("removed.txt"), "r");
    startAndGather();
    notes.clear();

    writeFile(documentsPath("added.txt"), "a");
    writeFile(documentsPath("changed.txt"), "12");
    std::filesystem::remove(documentsPath("removed.txt"));
    runUntil([this] { return !notes.empty(); }, 1.5);
    ASSERT_EQ(noteNames(), (std::vector<std::string>{"NSMetadataQueryDidUpdateNotification"}));
    EXPECT_EQ(namesIn(notes[0], NSMetadataQueryUpdateAddedItemsKey), (std::vector<std::string>{"added.txt"}));
    EXPECT_EQ(namesIn(notes[0], NSMetadataQueryUpdateChangedItemsKey), (std::vector<std::string>{"changed.txt"}));
    EXPECT_EQ(namesIn(notes[0], NSMetadataQueryUpdateRemovedItemsKey), (std::vector<std::string>{"removed.txt"}));
    EXPECT_EQ(namesOf(query->results()), (std::vector<std::string>{"added.txt", "changed.txt", "kept.txt"}));

    // Nothing changed: no notification.
    notes.clear();
    runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(notes.empty());

    query->disableUpdates();
    writeFile(documentsPath("later.txt"), "l");
    runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(notes.empty()) << "updates are off";
    query->enableUpdates();
    runUntil([this] { return !notes.empty(); }, 1.5);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(namesIn(notes[0], NSMetadataQueryUpdateAddedItemsKey), (std::vector<std::string>{"later.txt"}));

    notes.clear();
    query->stopQuery();
    writeFile(documentsPath("after-stop.txt"), "s");
    runUntil([] { return false; }, 2.5);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(query->resultCount(), 4) << "results stay readable after stopping";
}

}  // namespace
}  // namespace svc
