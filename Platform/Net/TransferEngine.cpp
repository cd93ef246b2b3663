// The network thread: one libcurl multi handle polled with curl_multi_poll.
// Callers hand tasks over through an inbox; every state change of a transfer
// (start, cancel, time-out, completion) happens on this thread, so a task is
// reported exactly once. Each session's tasks beyond its limit wait in order.
// The engine, its thread and libcurl itself come with the first task.
#include "Platform/Net/Private/CurlTransfer.hpp"

#include "Platform/Net/NetworkThread.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Net/RedirectPolicy.hpp"
#include "Platform/Net/URLError.hpp"

#include <atomic>
#include <condition_variable>
#include <map>
#include <thread>
#include <unistd.h>

namespace ns::net_detail {

namespace {

// Set once the engine below is stopped (before or at process exit); from then
// on new tasks are not started.
std::atomic<bool> engineTornDown{false};
// Set once the engine has been made, so stopping never makes one.
std::atomic<bool> engineMade{false};

// The longest the thread sleeps in poll; it bounds how late a time-out is noticed.
const int cPollMilliseconds = 50;

// Queues the task's completion and ends its background work, begun when the
// engine took it.
void complete(const std::shared_ptr<TaskCore>& task, TransferResult result) {
    auto shared = std::make_shared<TransferResult>(std::move(result));
    task->session->deliver([task, shared] {
        task->state = URLSessionTaskState::Completed;
        Block<void(TransferResult&)> completion = std::move(task->completion);
        task->completion = nullptr;
        task->progress = nullptr;
        if (completion) completion(*shared);
        // The handler has moved the file if it wanted to keep it.
        if (!shared->downloadPath.empty()) ::unlink(shared->downloadPath.c_str());
        if (shared->downloadFd >= 0) ::close(shared->downloadFd);
        shared->downloadFd = -1;
    });
    RunLoop::main().adjustBackgroundWork(-1);
}

TransferResult cancelledResult() {
    TransferResult result;
    result.error = urlError(NSURLErrorCancelled, "cancelled", "");
    return result;
}

// The error of every task when libcurl cannot be loaded.
TransferResult unavailableResult(const TaskCore& task, const std::string& reason) {
    const URLPtr& url = task.request.URL();
    const std::string address = url ? redactedAddress(*url) : std::string("<address>");
    TransferResult result;
    result.error = urlError(NSURLErrorUnknown, "network transfers are unavailable (" + reason + "): " + address, address);
    return result;
}

class CurlEngine final : public TransferEngine {
public:
    // libcurl is loaded on the network thread, so the first transfer's caller
    // (the main thread, as often as not) does not wait for the loader.
    CurlEngine() {
        thread_ = std::thread([this] { run(); });
        engineMade = true;
    }

    // At exit the main run loop may be gone already: its count is left alone.
    ~CurlEngine() override { halt(false); }

    // Waits for the thread (also while it is still loading libcurl and its TLS
    // library), then ends the transfers under way. Runs once; later calls
    // return at once.
    void stop() override { halt(true); }

private:
    // Each task released here was counted as the main loop's background work
    // when it started and will never be reported: `settleWork` takes it off.
    void halt(bool settleWork) {
        engineTornDown = true;
        std::lock_guard stopLock(stopMutex_);
        if (!thread_.joinable()) return;
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            multi = multi_;
        }
        inboxChanged_.notify_all();
        if (multi) curl().multi_wakeup(multi);
        thread_.join();
        // Tasks that will never finish let go of their completions and of their
        // sessions' queues: a completion often holds the task's owner, which holds
        // the task, and a queued task holds its session, which holds it back.
        // None of these has been reported, so no completion queue runs them now.
        int released = 0;
        auto release = [&released](const std::shared_ptr<TaskCore>& task) {
            for (const std::shared_ptr<TaskCore>& queued : task->session->waiting) {
                queued->completion = nullptr;
                queued->progress = nullptr;
                ++released;
            }
            task->session->waiting.clear();
            task->completion = nullptr;
            task->progress = nullptr;
            ++released;
        };
        struct Settle {
            const int& count;
            bool enabled;
            ~Settle() {
                if (enabled && count > 0) RunLoop::main().adjustBackgroundWork(-count);
            }
        } settle{released, settleWork};
        std::vector<Message> unread;
        {
            std::lock_guard lock(mutex_);
            unread.swap(inbox_);
        }
        for (Message& message : unread) {
            // A cancel may follow a report already on its way: that task is left alone.
            if (!message.cancel) release(message.task);
        }
        if (!multi_) return;
        for (auto& [handle, transfer] : active_) {
            release(transfer->task());
            curl().multi_remove_handle(multi_, handle);
        }
        active_.clear();
        curl().multi_cleanup(multi_);
        multi_ = nullptr;
    }

public:
    // Until its completion is queued, a task is background work the main run
    // loop waits for before it moves virtual time; counted before the
    // network thread sees it, so no turn of the loop can miss it.
    void start(std::shared_ptr<TaskCore> task) override {
        RunLoop::main().adjustBackgroundWork(1);
        post(Message{std::move(task), false});
    }

    void cancel(std::shared_ptr<TaskCore> task) override {
        if (!task->entered.exchange(true)) {
            // Never resumed: it starts only to report its cancel, once.
            task->state = URLSessionTaskState::Running;
            start(std::move(task));
            return;
        }
        post(Message{std::move(task), true});
    }

private:
    struct Message {
        std::shared_ptr<TaskCore> task;
        bool cancel;
    };

    void post(Message message) {
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            inbox_.push_back(std::move(message));
            multi = multi_;
        }
        inboxChanged_.notify_all();
        if (multi) curl().multi_wakeup(multi);
    }

    // Loads libcurl and makes the multi handle; false with the reason when
    // transfers are not possible.
    bool startCurl(std::string& reason) {
        if (!loadCurlLibrary(reason)) return false;
        curl().global_init(CURL_GLOBAL_DEFAULT);
        CURLM* multi = curl().multi_init();
        if (!multi) {
            reason = "libcurl cannot start";
            return false;
        }
        std::lock_guard lock(mutex_);
        multi_ = multi;
        return true;
    }

    void run() {
        removeStaleDownloads();
        std::string reason;
        if (!startCurl(reason)) {
            Log(u"network transfers are unavailable: %@", String(reason));
            failUntilStopped(reason);
            return;
        }
        while (true) {
            std::vector<Message> messages;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                messages.swap(inbox_);
            }
            for (auto& message : messages) message.cancel ? handleCancel(message.task) : handleStart(message.task);
            int running = 0;
            curl().multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* done = curl().multi_info_read(multi_, &left)) {
                if (done->msg == CURLMSG_DONE) handleDone(done->easy_handle, done->data.result);
            }
            checkTimeOuts();
            curl().multi_poll(multi_, nullptr, 0, cPollMilliseconds, nullptr);
        }
    }

    void handleStart(const std::shared_ptr<TaskCore>& task) {
        if (task->cancelRequested.load()) {
            report(task, nullptr, cancelledResult());
            return;
        }
        SessionCore& session = *task->session;
        if (session.running >= session.configuration.maximumConcurrentTasks) {
            session.waiting.push_back(task);
            return;
        }
        launch(task);
    }

    void launch(const std::shared_ptr<TaskCore>& task) {
        auto transfer = std::make_unique<CurlTransfer>(task);
        if (ErrorPtr error = transfer->prepare()) {
            TransferResult result = transfer->fail(error);
            report(task, transfer.get(), std::move(result));
            return;
        }
        ++task->session->running;
        CURL* handle = transfer->handle();
        active_.emplace(handle, std::move(transfer));
        curl().multi_add_handle(multi_, handle);
    }

    void handleCancel(const std::shared_ptr<TaskCore>& task) {
        SessionCore& session = *task->session;
        for (auto it = session.waiting.begin(); it != session.waiting.end(); ++it) {
            if (*it == task) {
                session.waiting.erase(it);
                report(task, nullptr, cancelledResult());
                return;
            }
        }
        for (auto& [handle, transfer] : active_) {
            if (transfer->task() == task) {
                end(handle, transfer->fail(cancelledError(*transfer)));
                return;
            }
        }
        // Not seen yet (its start follows and reports the cancel) or already
        // reported (the result stands).
    }

    void handleDone(CURL* handle, CURLcode code) {
        auto it = active_.find(handle);
        if (it == active_.end()) return;
        curl().multi_remove_handle(multi_, handle);
        std::optional<TransferResult> result = it->second->finish(code);
        if (!result) {
            curl().multi_add_handle(multi_, handle);  // a redirect to follow
            return;
        }
        end(handle, std::move(*result), false);
    }

    void checkTimeOuts() {
        double now = monotonicSeconds();
        std::vector<CURL*> late;
        for (auto& [handle, transfer] : active_) {
            if (transfer->hasTimedOut(now)) late.push_back(handle);
        }
        for (CURL* handle : late) {
            CurlTransfer& transfer = *active_.at(handle);
            end(handle, transfer.fail(urlError(NSURLErrorTimedOut, "the request timed out: " + transfer.address(),
                                               transfer.address())));
        }
    }

    // Without libcurl every task ends at its start with an error that names
    // the missing library, as a failed connection would; a cancel then finds
    // it reported already.
    void failUntilStopped(const std::string& reason) {
        std::unique_lock lock(mutex_);
        while (true) {
            inboxChanged_.wait(lock, [&] { return stopping_ || !inbox_.empty(); });
            if (stopping_) return;
            std::vector<Message> messages;
            messages.swap(inbox_);
            lock.unlock();
            for (auto& message : messages) {
                if (message.cancel) continue;
                const auto& task = message.task;
                report(task, nullptr, task->cancelRequested.load() ? cancelledResult() : unavailableResult(*task, reason));
            }
            lock.lock();
        }
    }

    // Ends an active transfer, then starts the session's next waiting task.
    void end(CURL* handle, TransferResult result, bool stillInMulti = true) {
        auto node = active_.extract(handle);
        if (stillInMulti) curl().multi_remove_handle(multi_, handle);
        std::unique_ptr<CurlTransfer> transfer = std::move(node.mapped());
        std::shared_ptr<TaskCore> task = transfer->task();
        SessionCore& session = *task->session;
        --session.running;
        report(task, transfer.get(), std::move(result));
        transfer.reset();
        while (!session.waiting.empty() && session.running < session.configuration.maximumConcurrentTasks) {
            auto next = session.waiting.front();
            session.waiting.pop_front();
            launch(next);
        }
    }

    static ErrorPtr cancelledError(const CurlTransfer& transfer) {
        return urlError(NSURLErrorCancelled, "cancelled: " + transfer.address(), transfer.address());
    }

    // Logs the request and queues its completion; the one place a task ends.
    static void report(const std::shared_ptr<TaskCore>& task, const CurlTransfer* transfer, TransferResult result) {
        if (transfer) {
            long status = result.response ? result.response->statusCode() : 0;
            auto milliseconds = static_cast<long long>((monotonicSeconds() - transfer->startedAt()) * 1000);
            Log(u"%@ %@ %ld %lld bytes %lld ms", String(transfer->method()), String(transfer->address()), status,
                static_cast<long long>(transfer->bytesMoved()), milliseconds);
        }
        complete(task, std::move(result));
    }

    CURLM* multi_ = nullptr;  // set once on the network thread, under the mutex
    std::thread thread_;
    std::mutex stopMutex_;
    std::mutex mutex_;
    std::condition_variable inboxChanged_;  // wakes the thread while libcurl is missing
    bool stopping_ = false;
    std::vector<Message> inbox_;
    std::map<CURL*, std::unique_ptr<CurlTransfer>> active_;
};

}  // namespace

TransferEngine& TransferEngine::shared() {
    static CurlEngine engine;
    return engine;
}

TransferEngine* TransferEngine::sharedWhileRunning() { return engineTornDown ? nullptr : &shared(); }

void TransferEngine::stopShared() {
    engineTornDown = true;
    if (engineMade) shared().stop();
}

}  // namespace ns::net_detail

namespace ns {

void startNetworkThread() { (void)net_detail::TransferEngine::sharedWhileRunning(); }

void stopNetworkThread() { net_detail::TransferEngine::stopShared(); }

}  // namespace ns
