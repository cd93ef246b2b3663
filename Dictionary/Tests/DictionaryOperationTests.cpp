/*
 * Follows a VLNDictionaryOperation from Waiting through Executing to Done or Cancelled and checks
 * which messages its delegate gets. The body passed to make() runs on the facade's lookup queue,
 * while the messages go to the main loop and arrive only when runUntilIdle() turns it. In step
 * mode the queue holds its work until drain(), so a test can place a cancellation, a reuse or an
 * online answer at an exact point. The last two tests work without step mode and let the threads
 * really overlap.
 */
#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"
#include "Dictionary/Tests/ScriptedChecker.hpp"

#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Testing/PlatformTest.hpp"

#include <atomic>
#include <thread>

namespace {

// Records every message with the state the operation was in, and on which thread.
class RecordingDelegate : public VLNDictionaryDelegate {
public:
    // Has no lock, so it relies on the messages being delivered on the main thread.
    std::vector<std::string> messages;
    // Stays true once a single message has come on another thread.
    bool offMain = false;
    void lookUpDone(VLNDictionaryOperation& o) override { note("done", o); }
    // Lateness is read when the message arrives, not when it was sent. An update sent during the
    // run therefore counts as late if the lookup has ended in between.
    void lookUpUpdate(VLNDictionaryOperation& o) override { note(o.isUpdateLate() ? "late update" : "update", o); }
    void lookUpCanceled(VLNDictionaryOperation& o) override { note("cancelled", o); }

private:
    void note(const char* message, VLNDictionaryOperation&) {
        offMain = offMain || !ns::Thread::isMainThread();
        messages.push_back(message);
    }
};

using Messages = std::vector<std::string>;

class DictionaryOperationTests : public ns::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        dictionary_ = VLNDictionary::make(std::make_shared<ScriptedChecker>());
        dictionary_->pLookupQueue().setStepMode(true);
        delegate_ = std::make_shared<RecordingDelegate>();
    }
    // A lookup that gives one completion and finishes.
    std::shared_ptr<VLNDictionaryOperation> lookup() {
        // The body must call finishLookup() itself to bring the operation to its end. It captures
        // the fixture, so it must not run after the test is over.
        auto op = VLNDictionaryOperation::make(dictionary_, [this](VLNDictionaryOperation& o) {
            ++runs_;
            o.setList(VLNDictionaryList::Completions, {VLNDictionaryEntry::entryWithWord(u"Haus")});
            o.finishLookup();
        });
        op->setPSearch(VLNDictionaryEntry::entryWithWord(u"Hau"));
        op->setPDelegate(delegate_);
        return op;
    }
    std::shared_ptr<VLNDictionary> dictionary_;
    std::shared_ptr<RecordingDelegate> delegate_;
    std::atomic<int> runs_{0};
};

TEST_F(DictionaryOperationTests, ALookupRunsOnTheQueueAndReportsOnALaterTurnOfTheMainLoop) {
    auto op = lookup();
    EXPECT_EQ(op->pOperationState(), VLNDictionaryOperationState::Waiting);
    // Before the run the raw list is absent, which differs from a lookup that found nothing.
    EXPECT_FALSE(op->pRawCompletions());
    op->updateLookupAndWait(false);  // still waiting: nothing is sent
    op->scheduleForExecutionWithDelay(0);
    // A delay of 0 moves the operation to Executing within the call, even though the body has not
    // run yet.
    EXPECT_EQ(op->pOperationState(), VLNDictionaryOperationState::Executing);
    dictionary_->pLookupQueue().drain();
    EXPECT_EQ(op->pOperationState(), VLNDictionaryOperationState::Done);
    // The state is Done before the delegate hears of it, because the message still waits for the
    // main loop.
    EXPECT_TRUE(delegate_->messages.empty());
    runUntilIdle();
    EXPECT_EQ(delegate_->messages, Messages{"done"});
    EXPECT_FALSE(delegate_->offMain);
    ASSERT_EQ(op->pCompletions().size(), 1u);
    EXPECT_EQ(op->pCompletions()[0]->pWord(), ns::String(u"Haus"));
}

TEST_F(DictionaryOperationTests, ACancelledDelayNeverRunsAndNeverReports) {
    auto op = lookup();
    op->scheduleForExecutionWithDelay(0.1);
    EXPECT_EQ(dictionary_->pOperationsWaiting().size(), 1u);
    advanceBy(0.05);
    // Comes at 0.05 of a delay of 0.1, while the operation is still listed as waiting. Advancing
    // far beyond the delay then shows that the timer is gone.
    dictionary_->cancelAllLookups();
    advanceBy(1);
    dictionary_->pLookupQueue().drain();
    runUntilIdle();
    // An operation that never started goes back to no special state: it stays Waiting and does not
    // become Cancelled.
    EXPECT_EQ(op->pOperationState(), VLNDictionaryOperationState::Waiting);
    EXPECT_TRUE(dictionary_->pOperationsWaiting().empty());
    EXPECT_EQ(runs_.load(), 0);
    EXPECT_TRUE(delegate_->messages.empty());
}

TEST_F(DictionaryOperationTests, SchedulingAgainRestartsTheDelay) {
    auto op = lookup();
    op->scheduleForExecutionWithDelay(0.1);
    advanceBy(0.08);
    // The new delay counts from 0.08 and ends at 0.18. At 0.16 the first delay would be over, yet
    // the operation still waits; at 0.19 it has started.
    op->scheduleForExecutionWithDelay(0.1);
    advanceBy(0.08);
    EXPECT_EQ(op->pOperationState(), VLNDictionaryOperationState::Waiting);
    advanceBy(0.03);
    EXPECT_EQ(op->pOperationState(), VLNDictionaryOperationState::Executing);
    EXPECT_TRUE(dictionary_->pOperationsWaiting().empty());
    dictionary_->pLookupQueue().drain();
    runUntilIdle();
    // One run proves that the first delay was replaced and did not fire as well.
    EXPECT_EQ(runs_.load(), 1);
    EXPECT_EQ(delegate_->messages, Messages{"done"});
}

TEST_F(DictionaryOperationTests, CancellationBeforeOrDuringTheRun) {
    auto queued = lookup();
    queued->scheduleForExecutionWithDelay(0);
    // With a delay of 0 the operation is already in the queue. Cancelled there, its body is
    // skipped and the delegate gets no message, not even a cancelled one.
    dictionary_->cancelAllLookups();
    dictionary_->pLookupQueue().drain();
    runUntilIdle();
    EXPECT_EQ(runs_.load(), 0);
    EXPECT_TRUE(delegate_->messages.empty());

    // Cancelled while it runs: a rating lookup finishes as cancelled.
    auto running = VLNDictionaryOperation::make(dictionary_, [](VLNDictionaryOperation& o) {
        // cancel() inside the body does not stop it; the finishLookup() that follows ends the
        // operation as Cancelled and sends the message.
        o.cancel();
        o.finishLookup();
    });
    running->setPDelegate(delegate_);
    running->scheduleForExecutionWithDelay(0);
    dictionary_->pLookupQueue().drain();
    runUntilIdle();
    EXPECT_EQ(running->pOperationState(), VLNDictionaryOperationState::Cancelled);
    EXPECT_EQ(delegate_->messages, Messages{"cancelled"});
}

TEST_F(DictionaryOperationTests, ReuseDeliversOneDoneToTheNewDelegateOnly) {
    auto op = lookup();
    op->scheduleForExecutionWithDelay(0);
    dictionary_->pLookupQueue().drain();
    auto second = std::make_shared<RecordingDelegate>();
    // The first done is still on its way to delegate_. It must neither be lost nor go to the new
    // delegate, which gets a done of its own.
    op->reuseWithDelegate(second);  // before the first done was delivered
    EXPECT_TRUE(second->messages.empty());
    runUntilIdle();
    EXPECT_EQ(delegate_->messages, Messages{"done"});
    EXPECT_EQ(second->messages, Messages{"done"});
    op->reuseWithDelegate(std::make_shared<VLNDictionaryDelegate>());  // answers nothing, fails nothing
    runUntilIdle();
    EXPECT_EQ(op->pOperationState(), VLNDictionaryOperationState::Done);
    // Reusing a finished operation only reports again; the lookup itself is not repeated.
    EXPECT_EQ(runs_.load(), 1);
}

TEST_F(DictionaryOperationTests, TheOnlineResultsAreMergedExactlyOnce) {
    // The online answer can come before or after the end of the local lookup. Whichever side comes
    // second has to do the merge.
    for (bool onlineFirst : {true, false}) {
        // The delegate is shared by both rounds, so the messages of the first must go.
        delegate_->messages.clear();
        int merges = 0;
        auto op = lookup();
        op->setOnlineDicMerge([&](VLNDictionaryOperation& o) {
            ++merges;
            o.appendToList(VLNDictionaryList::Inflections, {VLNDictionaryEntry::entryWithWord(u"Häuser")});
        });
        // Both flags are set before scheduling, so the end of the lookup already finds an online
        // answer pending.
        op->setPNotifyOnlineDicWhenDone(true);
        op->setPOnlineDicInProgress(true);
        op->scheduleForExecutionWithDelay(0);
        if (onlineFirst) {
            op->setPOnlineDicInProgress(false);
            op->updateForOnlineDic(false);  // the local lookup is still running: it merges at its end
            runUntilIdle();
            dictionary_->pLookupQueue().drain();
        } else {
            // The lookup ends while the online answer is pending, so done goes out unmerged. The
            // answer then merges and reports a late update.
            dictionary_->pLookupQueue().drain();
            op->setPOnlineDicInProgress(false);
            op->updateForOnlineDic(false);
        }
        runUntilIdle();
        EXPECT_EQ(merges, 1) << onlineFirst;
        // A second merge would append the same inflection again and give 2.
        EXPECT_EQ(op->list(VLNDictionaryList::Inflections).size(), 1u);
        EXPECT_EQ(delegate_->messages, (onlineFirst ? Messages{"update", "done"} : Messages{"done", "late update"}));
    }
}

// Updates that follow each other closely share a hand-over to the main
// thread; none may be lost, reordered or kept back past the lookup's end.
TEST_F(DictionaryOperationTests, EveryUpdateReachesTheDelegateInOrderAndNoneWaitsPastTheEnd) {
    struct Case {
        int updates;
        bool cancelled;
    };
    // The counts go from a single update to a burst of forty. In the last case the five updates
    // sent before the cancellation must still arrive, followed by cancelled.
    for (const Case c : {Case{1, false}, Case{5, false}, Case{40, false}, Case{5, true}}) {
        delegate_->messages.clear();
        auto op = VLNDictionaryOperation::make(dictionary_, [c](VLNDictionaryOperation& o) {
            for (int i = 0; i < c.updates; ++i) o.updateLookupAndWait(false);
            if (c.cancelled) o.cancel();
            o.finishLookup();
        });
        op->setPDelegate(delegate_);
        op->scheduleForExecutionWithDelay(0);
        dictionary_->pLookupQueue().drain();
        runUntilIdle();
        // The queue ran the whole lookup before the main loop turned: each
        // update arrives after the end, hence "late".
        Messages expected(static_cast<std::size_t>(c.updates), "late update");
        expected.push_back(c.cancelled ? "cancelled" : "done");
        EXPECT_EQ(delegate_->messages, expected) << c.updates << " updates";

        // After the end an update goes at once: no later message would carry it.
        op->updateLookupAndWait(false);
        runUntilIdle();
        EXPECT_EQ(delegate_->messages.back(), "late update") << c.updates << " updates";
        // The exact count also rules out an update that is delivered twice.
        EXPECT_EQ(delegate_->messages.size(), expected.size() + 1) << c.updates << " updates";
    }
}

// Run under the thread sanitizer: the lookup thread publishes lists while
// the main thread reads them, and the online answer races the lookup's end.
TEST_F(DictionaryOperationTests, ListsArePublishedWholeWhileTheMainThreadReads) {
    // From here on the queue runs by itself on its own thread, so lookup, online thread and main
    // thread really overlap.
    dictionary_->pLookupQueue().setStepMode(false);
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> merges{0};
        auto op = VLNDictionaryOperation::make(dictionary_, [](VLNDictionaryOperation& o) {
            for (int i = 0; i < 200; ++i) {
                // Entries are added in pairs, so an odd size seen by a reader would mean a list
                // published halfway.
                o.appendToList(VLNDictionaryList::Completions,
                               {VLNDictionaryEntry::entryWithWord(u"w"), VLNDictionaryEntry::entryWithWord(u"w")});
                o.setPRawSuggestions(std::vector<ns::String>{u"x"});
                if (i % 50 == 0) o.updateLookupAndWait(false);
            }
            o.finishLookup();
        });
        op->setPDelegate(delegate_);
        op->setOnlineDicMerge([&](VLNDictionaryOperation&) { ++merges; });
        op->setPNotifyOnlineDicWhenDone(true);
        op->setPOnlineDicInProgress(true);
        // Started before the lookup is scheduled, so its answer may fall before, during or after
        // the run. It holds its own reference to the operation.
        std::thread online([op] {
            op->setPOnlineDicInProgress(false);
            op->updateForOnlineDic(false);
        });
        op->scheduleForExecutionWithDelay(0);
        ns::Integer seen = 0;
        while (op->pOperationState() != VLNDictionaryOperationState::Done) {
            auto completions = op->pCompletions();
            EXPECT_EQ(completions.size() % 2, 0u);
            // The list only grows during a lookup, so a smaller size than before would mean that
            // an older list came back.
            EXPECT_GE(static_cast<ns::Integer>(completions.size()), seen);
            seen = static_cast<ns::Integer>(completions.size());
            runUntilIdle();
        }
        // Both possible mergers must be finished before merges is read: the online thread through
        // join(), the lookup through the wait on its queue. The merge callback also refers to
        // merges, which ends with the round.
        online.join();
        dictionary_->pLookupQueue().waitUntilAllOperationsAreFinished();
        // 200 passes with 2 entries each.
        EXPECT_EQ(op->pCompletions().size(), 400u);
        EXPECT_EQ(merges.load(), 1);
    }
    // Delivers the messages still pending while the delegate and the fixture exist.
    runUntilIdle();
}

TEST_F(DictionaryOperationTests, TheCheckersListsReachTheLookupFromTheMainThread) {
    auto checker = std::make_shared<ScriptedChecker>();
    // The second guess must be filtered out: neither the completions nor the suggestions below
    // contain it.
    checker->guesses = {u"Haus", u"a--b"};
    auto dictionary = VLNDictionary::make(checker);
    auto op = VLNDictionaryOperation::make(dictionary, [](VLNDictionaryOperation& o) {
        // Both calls have to store their lists before they return, because finishLookup() follows
        // at once.
        o.pDictionary()->appleDicGetCompletionsThreadSafe(o);
        o.pDictionary()->appleDicGetSuggestionsThreadSafe(o);
        o.finishLookup();
    });
    op->setPSearch(VLNDictionaryEntry::entryWithWord(u"Hau"));
    op->scheduleForExecutionWithDelay(0);
    // The main loop has to keep turning while the lookup runs, since the checker is asked on the
    // main thread. Simply waiting for the queue here would leave that request unanswered.
    EXPECT_TRUE(runUntil([&] { return op->pOperationState() == VLNDictionaryOperationState::Done; }, 5));
    EXPECT_EQ(op->pRawCompletions(), std::vector<ns::String>{u"Haus"});
    EXPECT_EQ(op->pRawSuggestions(), std::vector<ns::String>{u"Haus"});
}

}  // namespace
