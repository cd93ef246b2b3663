// The note storage's open: OAuth 1.0a against the fake, the open queue, and
// how cancels, transport errors and stray callbacks end.
#include "Dockra/Providers/Tests/EvernoteTestSupport.hpp"

namespace dockra::testing {
namespace {

// Runs the sign-in from the first open to the completion: the storage asks the authorizer to show
// a page, the page's redirect comes back as a URL, and the session exchanges it for a token kept
// in the keychain. `open` starts this and returns a result whose `calls` counts completions, so
// tests can check for exactly one. Time and callbacks advance only while the test runs its loop,
// which is why each test waits before looking at a result.
class DXEvernoteStorageTest : public EvernoteTest {};

TEST_F(DXEvernoteStorageTest, SignInThroughThePageKeepsTheTokenInTheKeychainOnly) {
    makeStorage();
    EXPECT_FALSE(storage->isOpen());
    auto first = open();
    auto second = open();  // waits for the sign-in under way
    // An open without a completion has to be accepted as well, and it joins the same sign-in:
    // three opens lead to a single page.
    storage->openWithCompletion(nullptr);
    EXPECT_TRUE(storage->pIsOpening());
    ASSERT_TRUE(runUntil([&] { return first->calls > 0 && second->calls > 0; }, 30.0));
    // Lets whatever is still queued run before counting, so that a completion called twice would
    // be noticed.
    runUntilIdle();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(first->error, nullptr);
    EXPECT_EQ(second->error, nullptr);
    EXPECT_EQ(authorizer->pagesShown(), 1);
    EXPECT_EQ(fake.badSignatures(), 0);
    EXPECT_TRUE(storage->isOpen());
    ASSERT_TRUE(storage->session()->createNoteStore());
    EXPECT_EQ(storage->session()->createNoteStore()->url(), fake.noteStoreUrl());

    // A new storage over the same keychain is open at once (a restart).
    makeStorage();
    EXPECT_TRUE(storage->isOpen());
    // The log now covers the whole sign-in and a restart, and neither the token nor the consumer
    // secret may occur in any of its lines.
    for (const std::string& line : log().lines()) {
        EXPECT_EQ(line.find(fake.options().authToken), std::string::npos) << line;
        EXPECT_EQ(line.find(fake.options().consumerSecret), std::string::npos) << line;
    }
    storage->close();
    EXPECT_FALSE(storage->isOpen());
    makeStorage();
    EXPECT_FALSE(storage->isOpen()) << "close forgets the stored sign-in";
}

// Declining and a broken connection end with the same error code. Only the warning in the log
// tells them apart, so this test also checks that the warning is absent.
TEST_F(DXEvernoteStorageTest, DecliningOnThePageIsCode2) {
    fake.setDeclineAuthorisation(true);
    makeStorage();
    auto result = open();
    ASSERT_TRUE(runUntil([&] { return result->calls > 0; }, 30.0));
    EXPECT_EQ(codeOf(result->error), DXErrorCodeAuthorizationCancelled);
    EXPECT_EQ(result->error->localizedDescription(), ns::String("Authorization for storage: DXEvernoteStorage cancelled by user"));
    EXPECT_FALSE(storage->isOpen());
    EXPECT_FALSE(logged("Transport Error (-3000)"));
}

TEST_F(DXEvernoteStorageTest, TransportErrorIsCode2WithTheWarningLine) {
    makeStorage("http://127.0.0.1:1");  // nobody listens on port 1: the connection is refused
    auto result = open();
    ASSERT_TRUE(runUntil([&] { return result->calls > 0; }, 30.0));
    EXPECT_EQ(codeOf(result->error), DXErrorCodeAuthorizationCancelled);
    EXPECT_TRUE(logged("Evernothe authorisation returned 'Transport Error (-3000)'. One reason for this might be that Application tried to "
                       "get authorised using Evernoe App, but user cancelld the process."));
}

TEST_F(DXEvernoteStorageTest, AbandonedSignInEndsWhenTheAppBecomesActive) {
    // With the redirect held back the page never reports anything, just as if the user had left it
    // and returned to the app.
    authorizer->holdRedirects(true);
    makeStorage();
    auto result = open();
    ASSERT_TRUE(runUntil([&] { return authorizer->pagesShown() == 1; }, 30.0));
    DXDockra::sharedKit()->handleDidBecomeActive(ns::Id());
    // Becoming active does not end the sign-in at once; a real callback may still arrive during
    // the grace period. The clock is moved 0.1 seconds past it.
    advanceBy(DXEvernoteSession::cBecomeActiveGraceSeconds + 0.1);
    runUntilIdle();
    EXPECT_EQ(result->calls, 1);
    EXPECT_EQ(codeOf(result->error), DXErrorCodeAuthorizationCancelled);
    EXPECT_TRUE(logged("Transport Error (-3000)"));
}

// A callback is taken only while a sign-in is pending and only if it carries that sign-in's
// temporary token. The return value says whether the URL was taken.
TEST_F(DXEvernoteStorageTest, StrayCallbacksAreIgnored) {
    makeStorage();
    const std::string scheme = "en-" + fake.options().consumerKey;
    // No sign-in pending: not taken.
    EXPECT_FALSE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(scheme + "://response?oauth_token=x&oauth_verifier=y"))));

    authorizer->holdRedirects(true);
    auto result = open();
    // The redirect has to be held before the forged one is sent, because only then is there a
    // pending token to compare with.
    ASSERT_TRUE(runUntil([&] { return authorizer->heldRedirects().size() == 1; }, 30.0));
    // Another temporary token (a page of another sign-in, or a forged link): ignored, the sign-in still waits.
    EXPECT_FALSE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(scheme + "://response?oauth_token=forged&oauth_verifier=v"))));
    runUntilIdle();
    EXPECT_EQ(result->calls, 0);
    EXPECT_TRUE(storage->pIsOpening());
    // The real callback then signs in.
    EXPECT_TRUE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects().front()))));
    ASSERT_TRUE(runUntil([&] { return result->calls > 0; }, 30.0));
    EXPECT_EQ(result->error, nullptr);
    // A replay of it finds nothing pending.
    EXPECT_FALSE(DXDockra::sharedKit()->handleOpenUrl(ns::URL::URLWithString(ns::String(authorizer->heldRedirects().front()))));
}

TEST_F(DXEvernoteStorageTest, OpenOnAnOpenStorageSucceedsInALaterTurn) {
    makeOpenStorage();
    auto result = open();
    // Callers can rely on the completion running after `openWithCompletion` has returned, even
    // when there is nothing left to do.
    EXPECT_EQ(result->calls, 0) << "never inside the call";
    runUntilIdle();
    EXPECT_EQ(result->calls, 1);
    EXPECT_EQ(result->error, nullptr);
    EXPECT_EQ(authorizer->pagesShown(), 0);
}

TEST_F(DXEvernoteStorageTest, ACompletionThatOpensAgainStartsANewSignIn) {
    fake.setDeclineAuthorisation(true);
    makeStorage();
    int inner = 0;
    int outer = 0;
    // The second open is made from inside the first one's completion. It must not be answered by
    // the sign-in that is just ending, so a second page appears, and each completion still runs
    // once.
    storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr&) {
        ++outer;
        storage->openWithCompletion([&](const DXStoragePtr&, const ns::ErrorPtr&) { ++inner; });
    });
    ASSERT_TRUE(runUntil([&] { return inner > 0; }, 30.0));
    runUntilIdle();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(authorizer->pagesShown(), 2);
}

TEST_F(DXEvernoteStorageTest, TokenFromTheUserStoreFindsTheNoteStore) {
    makeStorage();
    ns::ErrorPtr failure;
    bool done = false;
    // The wrong token comes first, to show that a failed attempt leaves the storage closed and
    // does not hinder the next one.
    storage->session()->authenticateWithToken(sec::SecretData("not-the-token"), [&](ns::ErrorPtr error) {
        failure = error;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 30.0));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->code(), 8) << "INVALID_AUTH from the user store";
    EXPECT_FALSE(storage->isOpen());
    done = false;
    storage->session()->authenticateWithToken(sec::SecretData(fake.options().authToken), [&](ns::ErrorPtr error) {
        failure = error;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 30.0));
    EXPECT_EQ(failure, nullptr);
    EXPECT_TRUE(storage->isOpen());
    // One call for each attempt: the refused token was also checked by the server and not rejected
    // locally.
    EXPECT_EQ(fake.countCalls("getNoteStoreUrl"), 2u);
}

}  // namespace
}  // namespace dockra::testing
