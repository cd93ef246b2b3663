/*
 * Checks that a ubiquity container is found only while an account is signed in, and that the
 * background look-up answers later and on the main thread. The fixture's fetch() makes that
 * look-up usable in a straight line: it runs the loop until the completion has been called, then
 * returns the URL.
 */
#include "Platform/Services/UbiquityContainer.hpp"

#include "Platform/Foundation/Services/Sandbox.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <filesystem>

namespace svc {
namespace {

class UbiquityContainerTests : public ns::testing::PlatformTest {
protected:
    // The URL the background look-up hands to main; fails the test when it answers inside the call.
    ns::URLPtr fetch() {
        bool answered = false;
        bool onMain = false;
        ns::URLPtr found;
        UbiquityContainer::fetchURLWithCompletion([&](ns::URLPtr url) {
            answered = true;
            // Asked inside the completion, the only place where it tells which thread delivers the
            // answer.
            onMain = ns::Thread::isMainThread();
            found = url;
        });
        EXPECT_FALSE(answered) << "answered inside the call";
        runUntil([&] { return answered; }, 10.0);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(onMain);
        return found;
    }
};

TEST_F(UbiquityContainerTests, ThereIsAContainerExactlyWhileAnAccountIsSignedIn) {
    // A test begins with no account signed in.
    EXPECT_EQ(fetch(), nullptr);
    EXPECT_EQ(UbiquityContainer::documentsURL(), nullptr);

    ASSERT_EQ(UbiquityContainer::setAccountSignedIn(true), nullptr);
    ns::URLPtr container = fetch();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->path(), ns::Sandbox::ubiquityContainerPath());
    // The test creates no folder itself, so Documents must already have been made for it.
    EXPECT_TRUE(std::filesystem::is_directory(container->path().stringByAppendingPathComponent("Documents").UTF8String()));
    EXPECT_EQ(UbiquityContainer::documentsURL()->lastPathComponent(), ns::String("Documents"));
    // Another container's identifier finds nothing even while the account is signed in.
    EXPECT_EQ(UbiquityContainer::URLForUbiquityContainerIdentifier(ns::String("group.other.container")), nullptr);

    ASSERT_EQ(UbiquityContainer::setAccountSignedIn(false), nullptr);
    EXPECT_EQ(fetch(), nullptr) << "every look-up asks again";
}

}  // namespace
}  // namespace svc
