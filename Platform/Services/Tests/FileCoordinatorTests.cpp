/*
 * Pits file coordinations against each other on different threads and checks who waits, who runs
 * and who fails. A claim lasts as long as its accessor runs, so HeldClaim parks an accessor on its
 * own thread while the test starts a second coordination. The registry's waiting count tells when
 * that second one is really blocked, which replaces sleeps. Threads are joined before plain
 * variables they wrote are read.
 */
#include "Platform/Services/FileCoordinator.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Services/ServiceFaults.hpp"
#include "Platform/Testing/PlatformTest.hpp"
#include "Platform/Testing/TestFiles.hpp"

#include <atomic>
#include <future>
#include <thread>

namespace svc {
namespace {

using ns::testing::homePath;
using ns::testing::urlAt;

// Waits, without a clock, until the registry reports `count` waiting coordinations.
void waitForWaitingCount(ns::Integer count) {
    while (FileCoordinator::waitingCoordinationCount() != count) std::this_thread::yield();
}

// A coordination held on its own thread until released.
class HeldClaim {
public:
    // Returns once the accessor is running, so the claim is in force before the test starts its
    // competitor.
    HeldClaim(ns::URLPtr url, bool writing) {
        thread_ = std::thread([this, url, writing] {
            FileCoordinator coordinator;
            ns::ErrorPtr error;
            // The accessor reports that the claim is held and then blocks. Returning from it is
            // what ends the claim.
            auto hold = [this](ns::URLPtr) {
                held_.set_value();
                release_.get_future().wait();
            };
            if (writing) coordinator.coordinateWritingItemAtURL_options_error_byAccessor(url, 0, &error, hold);
            else coordinator.coordinateReadingItemAtURL_options_error_byAccessor(url, 0, &error, hold);
        });
        held_.get_future().wait();
    }
    // May be called early by a test and again by the destructor. Without the flag the second call
    // would set the promise twice, which throws.
    void release() {
        if (released_) return;
        released_ = true;
        // Must come before the join, since the thread cannot end until its accessor is let go.
        release_.set_value();
        thread_.join();
    }
    // Joins on every way out of a test, including a failed assertion; destroying a std::thread
    // that is still joinable terminates the process.
    ~HeldClaim() { release(); }

private:
    std::promise<void> held_;
    std::promise<void> release_;
    std::thread thread_;
    bool released_ = false;
};

class FileCoordinatorTests : public ns::testing::PlatformTest {};

TEST_F(FileCoordinatorTests, ClaimsConflictWhenAWriterMeetsTheSameItemOrAFolderAroundIt) {
    // A row waits when at least one side writes and the paths are equal or one is a folder around
    // the other. In the last row "Docs2/a.txt" begins with the text "Docs" but does not lie inside
    // that folder, so comparing bare prefixes would wrongly make it wait.
    struct Case {
        const char* label;
        const char* heldPath;
        bool heldWrites;
        const char* wantedPath;
        bool wantedWrites;
        bool waits;
    } cases[] = {
        {"two readers share", "Docs/a.txt", false, "Docs/a.txt", false, false},
        {"writer waits for reader", "Docs/a.txt", false, "Docs/a.txt", true, true},
        {"reader waits for writer", "Docs/a.txt", true, "Docs/a.txt", false, true},
        {"folder writer covers its files", "Docs", true, "Docs/a.txt", false, true},
        {"file writer blocks folder reader", "Docs/a.txt", true, "Docs", false, true},
        {"siblings are independent", "Docs/a.txt", true, "Docs/b.txt", true, false},
        {"shared name prefix is no folder", "Docs", true, "Docs2/a.txt", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HeldClaim held(urlAt(c.heldPath), c.heldWrites);
        // Written on the wanted thread and read here while that thread may still be running, hence
        // atomic.
        std::atomic<bool> ran{false};
        std::thread wanted([&] {
            FileCoordinator coordinator;
            ns::ErrorPtr error;
            auto access = [&](ns::URLPtr) { ran = true; };
            if (c.wantedWrites) coordinator.coordinateWritingItemAtURL_options_error_byAccessor(urlAt(c.wantedPath), 0, &error, access);
            else coordinator.coordinateReadingItemAtURL_options_error_byAccessor(urlAt(c.wantedPath), 0, &error, access);
            EXPECT_EQ(error, nullptr);
        });
        if (c.waits) {
            // Makes sure the competitor is blocked in the registry. Otherwise the next check could
            // pass merely because the thread had not started yet.
            waitForWaitingCount(1);
            EXPECT_FALSE(ran);
            held.release();
        }
        wanted.join();  // a coordination that must not wait finishes while the claim is still held
        EXPECT_TRUE(ran);
        // Ends the claim in the rows that did not wait; in the others it does nothing.
        held.release();
    }
}

TEST_F(FileCoordinatorTests, CancellingFailsAWaitingCoordinationWithoutRunningTheAccessor) {
    HeldClaim held(urlAt("a.txt"), true);
    // Shared by both threads on purpose: cancel() is called on the same coordinator whose
    // coordination is waiting.
    FileCoordinator coordinator;
    std::atomic<bool> ran{false};
    ns::ErrorPtr error;
    std::thread waiting([&] {
        coordinator.coordinateWritingItemAtURL_options_error_byAccessor(urlAt("a.txt"), NSFileCoordinatorWritingForDeleting,
                                                                        &error, [&](ns::URLPtr) { ran = true; });
    });
    waitForWaitingCount(1);
    coordinator.cancel();
    // The waiting thread writes error, a plain variable, so it may be read only after this join.
    waiting.join();
    EXPECT_FALSE(ran);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), NSUserCancelledError);
}

TEST_F(FileCoordinatorTests, AScriptedFaultFailsTheNextCoordinationOnly) {
    auto fault = ns::Error::errorWithDomain_code_message(ns::NSCocoaErrorDomain, 255, "locked");
    ServiceFaults::inject(ServiceFault::FileCoordination, fault);
    FileCoordinator coordinator;
    int runs = 0;
    ns::ErrorPtr first, second;
    // This two-URL call uses up the fault and skips its accessor. The single write after it runs
    // normally, so runs ends at 1 and not 2.
    coordinator.coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        urlAt("a.txt"), NSFileCoordinatorReadingWithoutChanges, urlAt("b.txt"), NSFileCoordinatorWritingForReplacing, &first,
        [&](ns::URLPtr, ns::URLPtr) { ++runs; });
    coordinator.coordinateWritingItemAtURL_options_error_byAccessor(urlAt("a.txt"), 0, &second, [&](ns::URLPtr) { ++runs; });
    EXPECT_EQ(first, fault);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(runs, 1);
}

TEST_F(FileCoordinatorTests, TheAccessorGetsTheURLsItWasGivenInOrder) {
    FileCoordinator coordinator;
    ns::ErrorPtr error;
    ns::URLPtr seenFirst, seenSecond;
    coordinator.coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        urlAt("old.txt"), NSFileCoordinatorWritingForMoving, urlAt("new.txt"), NSFileCoordinatorWritingForReplacing, &error,
        [&](ns::URLPtr first, ns::URLPtr second) {
            seenFirst = first;
            seenSecond = second;
        });
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(seenFirst->lastPathComponent(), ns::String("old.txt"));
    EXPECT_EQ(seenSecond->lastPathComponent(), ns::String("new.txt"));
}

TEST_F(FileCoordinatorTests, IntentsRunOnTheQueueAndTheirResultReachesMainOnlyWhenTheLoopTurns) {
    auto queue = ns::DispatchQueue::serial("coordination");
    // In step mode the queue holds its work until drain() is called, so the test can look at the
    // state before the accessor runs.
    queue->setStepMode(true);
    FileCoordinator coordinator;
    std::atomic<bool> ranOffMain{false};
    bool resultOnMain = false;
    coordinator.coordinateAccessWithIntents_queue_byAccessor(
        {FileAccessIntent::writingIntentWithURL_options(urlAt("a.txt"), NSFileCoordinatorWritingForDeleting)}, *queue,
        [&](ns::ErrorPtr error) {
            // Although the main thread calls drain(), the accessor must run elsewhere. The result
            // is then sent to main, where it stays pending until the loop turns.
            ranOffMain = !ns::Thread::isMainThread() && error == nullptr;
            ns::dispatchMain([&] { resultOnMain = ns::Thread::isMainThread(); });
        });
    EXPECT_FALSE(ranOffMain);
    queue->drain();
    EXPECT_TRUE(ranOffMain);
    EXPECT_FALSE(resultOnMain);
    runUntilIdle();
    EXPECT_TRUE(resultOnMain);
}

TEST_F(FileCoordinatorTests, AWaitingMainThreadServesAWorkerThatHopsToMainWhileHoldingTheClaim) {
    std::promise<void> holding;
    // Needs no atomic: the hop and the accessor that reads it both run on the main thread.
    bool hopRan = false;
    std::thread worker([&] {
        FileCoordinator coordinator;
        ns::ErrorPtr error;
        coordinator.coordinateWritingItemAtURL_options_error_byAccessor(urlAt("a.txt"), 0, &error, [&](ns::URLPtr) {
            holding.set_value();
            waitForWaitingCount(1);  // the main thread now waits for this claim
            // Blocks the worker until the main thread has run the block, yet the main thread is
            // itself waiting for the worker's claim. Unless that wait serves main-queue work,
            // neither side can go on.
            ns::dispatchMainSync([&] { hopRan = true; });
        });
    });
    // The worker must own the claim first. If the main thread got it instead, it would finish
    // without waiting, and the worker would then spin for a waiting count that never comes.
    holding.get_future().wait();
    FileCoordinator coordinator;
    ns::ErrorPtr error;
    bool mainRan = false;
    // Copies hopRan instead of setting true, so the test also proves the order: the hop ran before
    // this claim was granted.
    coordinator.coordinateWritingItemAtURL_options_error_byAccessor(urlAt("a.txt"), 0, &error,
                                                                    [&](ns::URLPtr) { mainRan = hopRan; });
    worker.join();
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(mainRan);
}

}  // namespace
}  // namespace svc
