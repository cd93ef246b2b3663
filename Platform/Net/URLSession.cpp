// Sessions and tasks: what callers hold. The transfers themselves run in
// TransferEngine.cpp on the network thread.
#include "Platform/Net/URLSession.hpp"

#include "Platform/Net/Private/TaskCore.hpp"

namespace ns {

using net_detail::SessionCore;
using net_detail::TaskCore;
using net_detail::TaskKind;
using net_detail::TransferEngine;
using net_detail::TransferResult;

namespace {

// One counter for all sessions, so two sessions' tasks do not share an identifier; atomic because
// tasks may be made on several threads. The first task gets 1, the next 2.
std::atomic<Integer> nextTaskIdentifier{1};

}  // namespace

// The constructor makes a worker only for SerialWorker, so a null worker here means the main run
// loop.
void SessionCore::deliver(Block<void()> block) {
    if (worker) {
        worker->async(std::move(block));
    } else {
        dispatchMain(std::move(block));
    }
}

// ---- tasks ---------------------------------------------------------------------

Integer URLSessionTask::taskIdentifier() const { return core_->identifier; }
const URLRequest& URLSessionTask::originalRequest() const { return core_->request; }
URLSessionTaskState URLSessionTask::state() const { return core_->state.load(); }
std::int64_t URLSessionTask::countOfBytesReceived() const { return core_->received.load(); }
std::int64_t URLSessionTask::countOfBytesSent() const { return core_->sent.load(); }

void URLSessionTask::resume() {
    // exchange hands back the old value, so of several calls, even simultaneous ones, just the
    // first gets past this line. An earlier cancel() does not block it, because that sets a
    // different flag.
    if (core_->entered.exchange(true)) return;
    core_->state = URLSessionTaskState::Running;
    if (auto* engine = TransferEngine::sharedWhileRunning()) engine->start(core_);
}

void URLSessionTask::cancel() {
    // The flag is raised before the engine is told, and stays raised in the shared core. Neither
    // the state nor the completion is touched here.
    if (core_->cancelRequested.exchange(true)) return;
    if (auto* engine = TransferEngine::sharedWhileRunning()) engine->cancel(core_);
}

void URLSessionTask::setProgressHandler(Block<void(std::int64_t, std::int64_t)> handler) {
    // Once resume() has set Running, a new handler is dropped: the field has no lock, and the
    // transfer may already be using it.
    if (core_->state.load() == URLSessionTaskState::Suspended) core_->progress = std::move(handler);
}

// ---- sessions ------------------------------------------------------------------

URLSession::URLSession(URLSessionConfiguration configuration) : core_(std::make_shared<SessionCore>()) {
    // Zero or a negative limit would let no task run, so 0 becomes 1.
    if (configuration.maximumConcurrentTasks < 1) configuration.maximumConcurrentTasks = 1;
    core_->configuration = std::move(configuration);
    // Reads the stored copy, since the parameter was moved from just above.
    if (core_->configuration.completionQueue == URLSessionCompletionQueue::SerialWorker) {
        core_->worker = DispatchQueue::serial(u"URLSession completions");
    }
}

URLSession::~URLSession() { invalidateAndCancel(); }

const URLSessionConfiguration& URLSession::configuration() const { return core_->configuration; }

void URLSession::invalidateAndCancel() {
    std::vector<std::weak_ptr<TaskCore>> tasks;
    {
        std::lock_guard lock(core_->mutex);
        // Takes the list under the lock and cancels after releasing it, so the engine is not
        // called with the mutex held. The list is left empty, so a second call, such as the
        // destructor's, finds only tasks made since.
        tasks.swap(core_->tasks);
    }
    for (auto& weak : tasks) {
        // Tasks that nobody holds any more fail to lock and are skipped. The temporary handle
        // shares the caller's core, so a task already cancelled is not cancelled twice.
        if (auto task = weak.lock()) URLSessionTask(task).cancel();
    }
}

namespace {

URLSessionTaskPtr makeTask(const std::shared_ptr<SessionCore>& session, TaskKind kind, const URLRequest& request,
                           std::string uploadPath, Block<void(TransferResult&)> completion) {
    auto core = std::make_shared<TaskCore>();
    core->identifier = nextTaskIdentifier++;
    core->kind = kind;
    core->request = request;
    core->uploadPath = std::move(uploadPath);
    core->session = session;
    core->completion = std::move(completion);
    {
        std::lock_guard lock(session->mutex);
        // Clears out dead entries whenever a task is added; otherwise a long-lived session would
        // collect one for each task it ever made.
        std::erase_if(session->tasks, [](const auto& weak) { return weak.expired(); });
        session->tasks.push_back(core);
    }
    return std::make_shared<URLSessionTask>(core);
}

// Data and upload tasks hand the body over the same way.
Block<void(TransferResult&)> deliveringBody(URLSession::DataCompletion completion) {
    // The result comes by reference so that a large body can be moved out instead of copied.
    return [completion](TransferResult& result) {
        if (!completion) return;
        if (result.error) {
            completion(std::nullopt, result.response, result.error);
        } else {
            completion(std::move(result.body), result.response, nullptr);
        }
    };
}

}  // namespace

URLSessionTaskPtr URLSession::dataTaskWithRequest_completionHandler(const URLRequest& request,
                                                                    DataCompletion completion) {
    return makeTask(core_, TaskKind::Data, request, {}, deliveringBody(std::move(completion)));
}

URLSessionTaskPtr URLSession::downloadTaskWithRequest_completionHandler(const URLRequest& request,
                                                                        DownloadCompletion completion) {
    return makeTask(core_, TaskKind::Download, request, {}, [completion](TransferResult& result) {
        if (!completion) return;
        if (result.error) {
            completion(std::nullopt, result.response, result.error);
        } else {
            completion(String(result.downloadPath), result.response, nullptr);
        }
    });
}

URLSessionTaskPtr URLSession::uploadTaskWithRequest_fromFile_completionHandler(const URLRequest& request,
                                                                               const String& path,
                                                                               DataCompletion completion) {
    return makeTask(core_, TaskKind::Upload, request, path.UTF8String(), deliveringBody(std::move(completion)));
}

}  // namespace ns
