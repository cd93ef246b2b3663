/*
 * Splits a word list between the calling thread and a worker that owns a second handle. The caller
 * posts a list and the worker claims it and reports it done, or the caller withdraws it unclaimed;
 * a shared counter deals out the words. One call of answer may run at a time, which the
 * dictionary's lock ensures.
 */
#include "Platform/Services/TextChecker/SpellingDictionaryHelper.hpp"

#include "Platform/Services/TextChecker/HunspellLibrary.hpp"

#include <chrono>

namespace svc {

SpellingDictionary::Helper::Helper(std::string aff, std::string dic)
    : thread_([this, aff = std::move(aff), dic = std::move(dic)] { run(aff, dic); }) {}

SpellingDictionary::Helper::~Helper() {
    {
        // Set under the lock, so the worker cannot miss the wake-up between its check and its
        // sleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

Hunhandle* SpellingDictionary::Helper::handle() {
    std::lock_guard lock(mutex_);
    return handle_.get();
}

void SpellingDictionary::Helper::answer(Hunhandle* first, const std::vector<std::string>& words,
                                        std::vector<char>& answers) {
    // These plain writes become visible to the worker through the release store of Posted.
    // `answers` must already be as long as `words`.
    words_ = &words;
    answers_ = &answers;
    next_.store(0, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        state_.store(State::Posted, std::memory_order_release);
    }
    changed_.notify_one();
    take(first);
    State posted = State::Posted;
    // Success means the worker never claimed the list, so this thread answered it all. Otherwise
    // returning now would leave the worker with pointers to the caller's vectors.
    if (state_.compare_exchange_strong(posted, State::Idle, std::memory_order_acq_rel)) return;
    // The helper is on its last word: waiting for it awake costs less.
    if (!spinUntil(State::Done)) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return state_.load(std::memory_order_acquire) == State::Done; });
    }
    state_.store(State::Idle, std::memory_order_relaxed);
}

// Whether the state became `wanted` within a short while (a few questions'
// time), yielding the core meanwhile.
bool SpellingDictionary::Helper::spinUntil(State wanted) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(150);
    while (state_.load(std::memory_order_acquire) != wanted)
        if (std::chrono::steady_clock::now() >= until) return false;
        else std::this_thread::yield();
    return true;
}

void SpellingDictionary::Helper::take(Hunhandle* handle) {
    const std::vector<std::string>& words = *words_;
    // fetch_add gives an index to one thread alone, so no two write the same answer.
    for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < words.size();)
        (*answers_)[i] = !words[i].empty() && hunspell().Hunspell_spell(handle, words[i].c_str()) != 0;
}

void SpellingDictionary::Helper::run(const std::string& aff, const std::string& dic) {
    // Read outside the lock, so that handle() returns nil meanwhile instead of blocking.
    HunspellHandle handle(createHunspellHandle(aff, dic));
    {
        std::lock_guard lock(mutex_);
        handle_ = std::move(handle);
    }
    for (;;) {
        // A guess asks its lists one after the other: the next comes within
        // microseconds, sooner than a sleeping thread wakes.
        spinUntil(State::Posted);
        State posted = State::Posted;
        if (!state_.compare_exchange_strong(posted, State::Taken, std::memory_order_acq_rel)) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return quit_ || state_.load(std::memory_order_acquire) == State::Posted; });
            if (quit_) break;
            // Waking claims nothing: the caller may have withdrawn the list, so the exchange is
            // tried again.
            continue;
        }
        take(handle_.get());
        {
            std::lock_guard lock(mutex_);
            state_.store(State::Done, std::memory_order_release);
        }
        changed_.notify_one();
    }
    std::lock_guard lock(mutex_);
    handle_.reset();
}

}  // namespace svc
