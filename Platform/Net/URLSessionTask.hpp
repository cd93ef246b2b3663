// One transfer of a session. A task starts suspended; resume() starts it and
// its completion runs exactly once on the session's completion queue, also
// when cancel() is called from another thread at the same moment.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Net/URLRequest.hpp"

#include <cstdint>
#include <memory>

namespace ns {

namespace net_detail {
struct TaskCore;
}

enum class URLSessionTaskState { Suspended, Running, Completed };

class URLSessionTask final : public Object {
public:
    explicit URLSessionTask(std::shared_ptr<net_detail::TaskCore> core) : core_(std::move(core)) {}

    Integer taskIdentifier() const;
    const URLRequest& originalRequest() const;
    URLSessionTaskState state() const;

    // Starts the transfer; later calls do nothing.
    void resume();
    // Stops the transfer from any thread. The completion then reports
    // NSURLErrorCancelled, once; a download's partial file is removed. A task
    // that has already finished keeps its result.
    void cancel();

    // Reports (bytes moved, bytes expected or -1) on the completion queue at
    // most every 0.1 s, never after the completion. Set it before resume().
    void setProgressHandler(Block<void(std::int64_t, std::int64_t)> handler);

    std::int64_t countOfBytesReceived() const;
    std::int64_t countOfBytesSent() const;

    String className() const override { return u"NSURLSessionTask"; }

private:
    std::shared_ptr<net_detail::TaskCore> core_;
};

using URLSessionTaskPtr = std::shared_ptr<URLSessionTask>;

}  // namespace ns
