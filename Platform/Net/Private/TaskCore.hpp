// Shared state of sessions and tasks between the callers' threads, the
// network thread and the completion queue. Internal to Platform/Net.
#pragma once

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Net/HTTPURLResponse.hpp"
#include "Platform/Net/URLSessionConfiguration.hpp"
#include "Platform/Net/URLSessionTask.hpp"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ns::net_detail {

enum class TaskKind { Data, Download, Upload };

struct TransferResult {
    HTTPURLResponsePtr response;
    Data body;
    std::string downloadPath;  // download tasks: the file, until the completion returns
    // Download tasks: the file's descriptor, whose lock marks the file as in
    // use (see removeStaleDownloads) until the completion returns.
    int downloadFd = -1;
    ErrorPtr error;
};

struct TaskCore;

// What a session has learnt of one origin (scheme://host:port) it talks to.
struct OriginState {
    // The server has answered a request: an upload there goes without
    // waiting for "100 Continue".
    bool answered = false;
    // The scheme the server asked for and accepted the session's credentials
    // with: later requests there answer with it at once (Basic goes with the
    // request; Digest still needs the server's nonce, but Basic is never tried).
    enum class Scheme { Unknown, Basic, Digest } scheme = Scheme::Unknown;
};

struct SessionCore {
    URLSessionConfiguration configuration;
    std::shared_ptr<DispatchQueue> worker;  // for URLSessionCompletionQueue::SerialWorker

    // Runs the block on the completion queue.
    void deliver(Block<void()> block);

    // Network thread only.
    int running = 0;
    std::deque<std::shared_ptr<TaskCore>> waiting;
    std::map<std::string, OriginState> origins;

    // Any thread: the tasks to cancel when the session goes away.
    std::mutex mutex;
    std::vector<std::weak_ptr<TaskCore>> tasks;
};

struct TaskCore {
    Integer identifier = 0;
    TaskKind kind = TaskKind::Data;
    URLRequest request;
    std::string uploadPath;
    std::shared_ptr<SessionCore> session;

    // Completion queue only.
    Block<void(TransferResult&)> completion;
    Block<void(std::int64_t, std::int64_t)> progress;

    std::atomic<URLSessionTaskState> state{URLSessionTaskState::Suspended};
    std::atomic<bool> entered{false};  // handed to the network thread (resumed or cancelled)
    std::atomic<bool> cancelRequested{false};
    std::atomic<std::int64_t> received{0};
    std::atomic<std::int64_t> sent{0};
};

// Removes the download files of the sandbox's tmp folder that no living
// transfer holds (left by a process that was killed), except files touched
// in the last few seconds, which may belong to a transfer just starting.
void removeStaleDownloads();

// The network thread.
class TransferEngine {
public:
    static TransferEngine& shared();
    // The shared engine, or null once it has been torn down at process exit:
    // sessions held by other statics are destroyed after it and cancel their
    // tasks then.
    static TransferEngine* sharedWhileRunning();
    // Stops the shared engine's thread, if it was ever started, and waits for it.
    static void stopShared();
    virtual ~TransferEngine() = default;
    virtual void stop() = 0;
    virtual void start(std::shared_ptr<TaskCore> task) = 0;
    virtual void cancel(std::shared_ptr<TaskCore> task) = 0;
};

}  // namespace ns::net_detail
