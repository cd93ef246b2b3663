// The share queue: the extension's append, the app's read in date order,
// and the exact removal that keeps items appended meanwhile, also across processes.
#include "Shell/AppGroup/Tests/AppGroupTestSupport.hpp"

#include "Platform/Testing/PlatformTest.hpp"
#include "Shell/AppGroup/VLNAppGroup.hpp"
#include "Shell/AppGroup/VLNShareQueue.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <map>

namespace {

// Exercises the share queue through the suite the app and its extension share: archives are
// appended, read into a snapshot, decoded in date order and removed again. The helper contents()
// turns a snapshot's entries into texts in the order they would be applied, so one list comparison
// covers order, skipped entries and leftovers. Decoding can also write to the log, which matters
// to a test that compares log lines. The last test adds a second process that posts to the same
// suite.
class ShareQueueTest : public ns::testing::PlatformTest {
protected:
    ns::UserDefaults& suite() { return *ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName); }
    std::vector<std::string> contents(const ns::Array& entries) {
        std::vector<std::string> out;
        for (const auto& item : VLNShareQueue::unarchiveAndSortExtensionItems(entries)) out.push_back(contentOf(item));
        return out;
    }
};

TEST_F(ShareQueueTest, ItemsAreAppliedOldestFirst) {
    // Appended as 10, 9, 11, so neither the order of arrival nor its reverse gives the expected 9,
    // 10, 11.
    for (auto [hour, text] : {std::pair{10, "ten"}, {9, "nine"}, {11, "eleven"}})
        ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), itemArchive(hour * 3600.0, 1, text)));
    const auto snapshot = VLNShareQueue::read(suite());
    ASSERT_EQ(snapshot.state, VLNShareQueue::QueueState::Present);
    EXPECT_EQ(contents(snapshot.entries), (std::vector<std::string>{"nine", "ten", "eleven"}));
}

TEST_F(ShareQueueTest, DamagedEntryIsSkippedWithOneLogLine) {
    // Appending checks only the size and does not decode, which is how unreadable bytes can get
    // into the queue.
    ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), ns::Data::fromString("damaged")));
    ASSERT_TRUE(VLNShareQueue::queueItem(suite(), nullptr, std::make_shared<ns::AttributedString>(ns::String(u"good")), 0));
    // Drops what was logged so far, so that the comparison below sees only the lines from reading.
    log().clear();
    EXPECT_EQ(contents(VLNShareQueue::read(suite()).entries), (std::vector<std::string>{"good"}));
    EXPECT_EQ(log().lines(), (std::vector<std::string>{"Failed to unarchive VLNExtensionItem"}));
}

TEST_F(ShareQueueTest, QueueOfTheWrongShapeIsReportedWithItsKey) {
    suite().setObject_forKey(ns::Id(u"junk"), VLNUserDefaultsKeyShareExtension);
    auto snapshot = VLNShareQueue::read(suite());
    EXPECT_EQ(snapshot.state, VLNShareQueue::QueueState::Malformed);
    EXPECT_EQ(snapshot.malformedKey, VLNUserDefaultsKeyShareExtension);

    // Now the outer dictionary is sound and the list inside it is not, so the reported key must be
    // the inner one.
    suite().setObject_forKey(ns::Id(ns::Dictionary{{VLNUserDefaultsKeyItemsToProcess, ns::Id(u"junk")}}), VLNUserDefaultsKeyShareExtension);
    snapshot = VLNShareQueue::read(suite());
    EXPECT_EQ(snapshot.state, VLNShareQueue::QueueState::Malformed);
    EXPECT_EQ(snapshot.malformedKey, VLNUserDefaultsKeyItemsToProcess);

    // The extension's next post replaces what nobody can read.
    ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), itemArchive(1, 1, "fresh")));
    // The append kept the outer dictionary and started a new list in place of the text, so only
    // the fresh item is there.
    EXPECT_EQ(contents(VLNShareQueue::read(suite()).entries), (std::vector<std::string>{"fresh"}));
}

TEST_F(ShareQueueTest, RemovalKeepsItemsAppendedAfterTheRead) {
    ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), itemArchive(1, 1, "first")));
    ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), itemArchive(1, 1, "first")));  // the same bytes twice
    const auto snapshot = VLNShareQueue::read(suite());
    ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), itemArchive(1, 1, "first")));  // a third copy, posted meanwhile
    ASSERT_TRUE(VLNShareQueue::appendArchive(suite(), itemArchive(2, 0, "later")));
    // The snapshot lists "first" twice while the queue holds it three times. Each listed entry
    // removes one equal copy, so 3 - 2 = 1 copy stays, along with "later".
    ASSERT_TRUE(VLNShareQueue::removeEntries(suite(), snapshot.entries));
    EXPECT_EQ(contents(VLNShareQueue::read(suite()).entries), (std::vector<std::string>{"first", "later"}));

    // Removing the last items deletes the outer key itself, so the check below expects nil and not
    // an empty list.
    ASSERT_TRUE(VLNShareQueue::removeEntries(suite(), VLNShareQueue::read(suite()).entries));
    EXPECT_TRUE(suite().objectForKey(VLNUserDefaultsKeyShareExtension).isNil());
}

// A share extension in another process posts while the app reads and removes
// in rounds: every item is read exactly once.
TEST_F(ShareQueueTest, ForkedPosterLosesNothingAndNothingIsReadTwice) {
    constexpr int cItems = 40;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit; otherwise it would run on into the parent's half of the
    // test. Test failures recorded in its memory would not reach the parent, so the exit status
    // carries the result.
    if (child == 0) {
        auto poster = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
        bool written = true;
        for (int i = 0; i < cItems; ++i) {
            // The append stands before && so that it still runs after an earlier one has failed.
            written = VLNShareQueue::appendArchive(*poster, itemArchive(i, 1, ("item " + std::to_string(i)).c_str())) && written;
            ::usleep(1000);
        }
        ::_exit(written ? 0 : 1);
    }
    // The texts "item 0" to "item 39" are distinct, so a count above 1 means an item was read
    // twice, and fewer than 40 keys means one was lost.
    std::map<std::string, int> seen;
    auto consume = [&] {
        const auto snapshot = VLNShareQueue::read(suite());
        for (const auto& text : contents(snapshot.entries)) ++seen[text];
        // A failure here returns only from the lambda, so the loop below goes on until the child
        // has been waited for.
        ASSERT_TRUE(VLNShareQueue::removeEntries(suite(), snapshot.entries));
    };
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) consume();
    // The child may have posted after the last round's read and before its exit, so one more round
    // is needed to collect the rest.
    consume();
    // The exit code below has a meaning only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(cItems));
    for (const auto& [text, count] : seen) EXPECT_EQ(count, 1) << text;
    EXPECT_TRUE(suite().objectForKey(VLNUserDefaultsKeyShareExtension).isNil());
}

}  // namespace
