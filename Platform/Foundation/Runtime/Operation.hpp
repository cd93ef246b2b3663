// Operations: a unit of work with a state (ready, executing, finished), a
// cancel flag the work reads, and a completion block that runs once, on the
// thread that finished the operation. An operation queue runs them.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ns {

class Operation : public Object {
public:
    enum class State { Ready, Executing, Finished };

    // Runs main() unless cancelled, then finishes. A second start does nothing.
    void start();
    // Sets the flag; the work decides when to stop. A queued operation that
    // is cancelled before it starts finishes without running its work.
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    State state() const { return state_.load(); }
    bool isReady() const { return state() == State::Ready; }
    bool isExecuting() const { return state() == State::Executing; }
    bool isFinished() const { return state() == State::Finished; }

    void setCompletionBlock(Block<void()> block);
    // Off the main thread only: a main thread waiting here could not serve the work's hops to main.
    void waitUntilFinished();

    String className() const override { return u"NSOperation"; }

protected:
    // The work; subclasses override it and read isCancelled() as they go.
    virtual void main() {}

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<State> state_{State::Ready};
    std::mutex mutex_;
    std::condition_variable finished_;
    Block<void()> completion_;
};

class BlockOperation final : public Operation {
public:
    explicit BlockOperation(Block<void()> block) : block_(std::move(block)) {}
    static std::shared_ptr<BlockOperation> blockOperationWithBlock(Block<void()> block) {
        return std::make_shared<BlockOperation>(std::move(block));
    }
    String className() const override { return u"NSBlockOperation"; }

protected:
    void main() override {
        if (block_) block_();
    }

private:
    Block<void()> block_;
};

}  // namespace ns
