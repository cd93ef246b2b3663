// Dispatch: blocks for the main thread (dispatchMain, dispatchMainSync) and
// background queues on real threads: one global concurrent queue and serial
// queues with a label. Results of background work return to the main thread
// with dispatchMain.
//
// Tests switch a queue to step mode: its blocks wait until the test releases
// them one by one (runNext) or all (drain); each still runs on the queue's
// worker thread.
//   auto queue = ns::DispatchQueue::serial("import");
//   queue->setStepMode(true);
//   queue->async([&] { … ns::dispatchMain([r] { … }); });
//   queue->drain();                       // ran on the worker; the result waits for the loop
//   ns::RunLoop::main().runUntilIdle();   // now the result arrives on main
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <cstdint>
#include <memory>

namespace ns {

namespace detail {
class WorkQueue;
}

// Queues a block for the main thread; it runs in the next turn of the main run loop.
void dispatchMain(Block<void()> block);
// Runs a block on the main thread and returns when it has run. On the main
// thread it runs at once (where the platform would deadlock).
void dispatchMainSync(Block<void()> block);

enum class QualityOfService { UserInteractive, UserInitiated, Default, Utility, Background };

class DispatchQueue final : public Object {
public:
    // The global concurrent queue. Every quality of service shares one queue:
    // headless, priorities change nothing but the order a test could not see.
    static DispatchQueue& global(QualityOfService quality = QualityOfService::Default);
    // A new serial queue; its blocks run one after another on one worker thread.
    static std::shared_ptr<DispatchQueue> serial(const String& label);
    ~DispatchQueue() override;

    const String& label() const { return label_; }
    void async(Block<void()> block);
    // Runs the block on the queue and waits for it (in step mode, by stepping
    // the queue up to and including it).
    void sync(Block<void()> block);

    void setStepMode(bool step);
    bool stepMode() const;
    bool runNext();
    void drain();
    std::int64_t pendingCount() const;
    // Tests: drops what has not started, waits for what runs, leaves step mode.
    void resetForTesting();

    String className() const override { return u"OS_dispatch_queue"; }
    String description() const override;

private:
    DispatchQueue(String label, int width);
    String label_;
    std::unique_ptr<detail::WorkQueue> work_;
};

}  // namespace ns
