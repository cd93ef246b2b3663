#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/Foundation/Runtime/WorkQueue.hpp"

#include <atomic>
#include <future>
#include <thread>

namespace ns {

namespace {
// Enough workers for the app's few parallel jobs; the machine's core count
// is no guide on a shared build host.
constexpr int kGlobalQueueWidth = 4;
}  // namespace

void dispatchMain(Block<void()> block) { RunLoop::main().enqueueBlock(std::move(block)); }

void dispatchMainSync(Block<void()> block) {
    if (Thread::isMainThread()) {
        if (block) block();
        return;
    }
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    RunLoop::main().enqueueSynchronousBlock([block = std::move(block), finished] {
        struct Signal {
            std::promise<void>& promise;
            ~Signal() { promise.set_value(); }
        } signal{*finished};
        if (block) block();
    });
    // Returns also when the loop is reset and drops the request (broken promise).
    done.wait();
}

DispatchQueue::DispatchQueue(String label, int width)
    : label_(std::move(label)), work_(std::make_unique<detail::WorkQueue>(label_.UTF8String(), width)) {}

DispatchQueue::~DispatchQueue() = default;

DispatchQueue& DispatchQueue::global(QualityOfService) {
    // Never destroyed: idle workers may outlive main().
    static DispatchQueue* queue = [] {
        auto* q = new DispatchQueue(u"global", kGlobalQueueWidth);
        SharedInstances::addResetHook([q] { q->resetForTesting(); });
        return q;
    }();
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(const String& label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(label, 1));
}

void DispatchQueue::async(Block<void()> block) { work_->enqueue(std::move(block)); }

void DispatchQueue::sync(Block<void()> block) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    work_->enqueue([block = std::move(block), done] {
        if (block) block();
        done->store(true);
    });
    // The main thread steps the queue itself; a worker waits for the test to step it.
    if (work_->stepMode() && Thread::isMainThread()) {
        while (!done->load() && work_->runNext()) {}
    }
    work_->waitFor([done] { return done->load(); });
}

void DispatchQueue::setStepMode(bool step) { work_->setStepMode(step); }
bool DispatchQueue::stepMode() const { return work_->stepMode(); }
bool DispatchQueue::runNext() { return work_->runNext(); }
void DispatchQueue::drain() { work_->drain(); }
std::int64_t DispatchQueue::pendingCount() const { return work_->pendingCount(); }

void DispatchQueue::resetForTesting() {
    work_->discardPending();
    work_->waitUntilIdle();
    work_->setStepMode(false);
}

String DispatchQueue::description() const { return stringWithFormat("<%@: %@>", className(), label_); }

}  // namespace ns
