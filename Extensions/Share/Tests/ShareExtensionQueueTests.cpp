// The share extension in its own process posting while the app consumes the
// queue: each post's read-append-write holds the suite's lock, and the app
// removes only what it read, so every record arrives once and in order.
#include "Extensions/Share/Tests/ShareExtensionTestSupport.hpp"

#include "Platform/UI/Testing/UITest.hpp"

#include <sys/wait.h>
#include <unistd.h>

namespace {

class ShareExtensionQueueTest : public ui::testing::UITest {
protected:
    void SetUp() override {
        ui::testing::UITest::SetUp();
        useShareExtensionBundle();
    }
};

TEST_F(ShareExtensionQueueTest, PostsFromAnotherProcessArriveOnceAndInOrder) {
    constexpr int cPosts = 200;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The extension: one share sheet per request, a second between posts.
        bool stored = true;
        for (int i = 0; i < cPosts; ++i) {
            auto shown = showShareSheet();
            if (i % 2 == 1) chooseNewDocument(shown);
            shown.sheet->setContentText(ns::String("post " + std::to_string(i)));
            stored = shown.sheet->tapPost() && shown.sheet->didStoreLastPost() && stored;
            advanceBy(1.0);
        }
        ::_exit(stored ? 0 : 1);
    }

    // The app: read, apply, remove what was read, as long as the poster runs.
    auto suite = ns::UserDefaults::suiteNamed(VLNAppGroupSuiteName);
    std::vector<QueuedRecord> seen;
    auto consume = [&] {
        const auto snapshot = VLNShareQueue::read(*suite);
        for (auto& record : recordsOf(snapshot.entries)) seen.push_back(std::move(record));
        ASSERT_TRUE(VLNShareQueue::removeEntries(*suite, snapshot.entries));
    };
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        consume();
        ::usleep(2000);
    }
    consume();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::vector<QueuedRecord> expected;
    for (int i = 0; i < cPosts; ++i) expected.push_back({"post " + std::to_string(i), static_cast<ns::UInteger>(i % 2)});
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(suite->objectForKey(VLNUserDefaultsKeyShareExtension).isNil());
}

}  // namespace
