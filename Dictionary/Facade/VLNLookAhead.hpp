// Work a lookup needs a few steps on, begun at once on a worker thread so
// that it runs beside the steps before it. Whoever comes first does it: the
// worker, or the lookup when it asks for the answer before the worker has
// begun (a busy queue never makes the lookup wait longer than doing the work
// itself would). A look-ahead dropped before the worker has begun is never
// done; one the worker is doing ends on its own, its answer unread.
//
// Example:
//   VLNLookAhead<int> sum([] { return 1 + 1; });
//   … other steps …
//   int two = sum.take();
#pragma once

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

template <class T>
class VLNLookAhead {
public:
    explicit VLNLookAhead(std::function<T()> work) : state_(std::make_shared<State>()) {
        state_->work = std::move(work);
        ns::DispatchQueue::global(ns::QualityOfService::UserInitiated).async([state = state_] { state->doIfFirst(); });
    }
    ~VLNLookAhead() { state_->claimed.exchange(true); }
    VLNLookAhead(const VLNLookAhead&) = delete;
    VLNLookAhead& operator=(const VLNLookAhead&) = delete;

    // The answer: done here if the worker has not begun, else waited for
    // (what the work threw on the worker is thrown here).
    T take() {
        state_->doIfFirst();
        std::unique_lock lock(state_->mutex);
        state_->doneChanged.wait(lock, [&] { return state_->answer || state_->failure; });
        if (state_->failure) std::rethrow_exception(state_->failure);
        return std::move(*state_->answer);
    }

private:
    struct State {
        std::atomic<bool> claimed{false};
        std::function<T()> work;
        std::mutex mutex;
        std::condition_variable doneChanged;
        std::optional<T> answer;
        std::exception_ptr failure;

        void doIfFirst() {
            if (claimed.exchange(true)) return;
            std::optional<T> done;
            std::exception_ptr thrown;
            try {
                done.emplace(work());
            } catch (...) {
                thrown = std::current_exception();
            }
            work = nullptr;  // what the work holds goes with it
            {
                std::lock_guard lock(mutex);
                answer = std::move(done);
                failure = thrown;
            }
            doneChanged.notify_all();
        }
    };
    std::shared_ptr<State> state_;
};
