// Operation queues: run operations on their own worker threads, at most
// maxConcurrentOperationCount at a time (1 makes a serial queue), in the
// order they were added. Step mode as for dispatch queues (see DispatchQueue.hpp).
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace ns {

class Operation;
namespace detail {
class WorkQueue;
}

class OperationQueue final : public Object {
public:
    // The platform's default: as many as the system sees fit.
    static constexpr Integer DefaultMaxConcurrentOperationCount = -1;

    OperationQueue();
    ~OperationQueue() override;

    void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperationWithBlock(Block<void()> block);
    // Cancels every operation not yet finished; those not started finish without running.
    void cancelAllOperations();
    // Operations added and not yet finished, in order.
    std::vector<std::shared_ptr<Operation>> operations() const;
    Integer operationCount() const;

    Integer maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(Integer count);
    const String& name() const { return name_; }
    void setName(const String& name) { name_ = name; }

    // Waits until every operation added so far has finished (in step mode, by draining).
    void waitUntilAllOperationsAreFinished();

    void setStepMode(bool step);
    bool runNext();
    void drain();

    String className() const override { return u"NSOperationQueue"; }

private:
    void forget(const Operation* operation);

    String name_;
    Integer maxConcurrent_ = DefaultMaxConcurrentOperationCount;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Operation>> operations_;
    std::unique_ptr<detail::WorkQueue> work_;
};

}  // namespace ns
