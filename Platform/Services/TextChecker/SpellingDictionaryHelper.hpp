// A second handle of a dictionary on a thread of its own, which answers
// words of a list the guesses ask together (a handle is not to be shared
// across threads; two handles are independent). The words of a long
// compound cost tens of µs each and a guess list asks hundreds, a few to a
// few dozen at a time. Both threads take the next word unanswered, so that a
// dear word does not leave the other idle; the helper waits for the next
// list awhile before it sleeps, and a list it has not begun by the time the
// caller is through is taken back. The handle is read on that thread, while
// the first answers alone.
#pragma once

#include "Platform/Services/TextChecker/SpellingDictionary.hpp"

#include <atomic>
#include <condition_variable>
#include <thread>

namespace svc {

class SpellingDictionary::Helper {
public:
    Helper(std::string aff, std::string dic);
    ~Helper();
    // The handle once read; nil before.
    Hunhandle* handle();
    // Answers `words` (in the dictionary's encoding; an empty one is
    // rejected) with `first`, the caller's handle, and this one.
    void answer(Hunhandle* first, const std::vector<std::string>& words, std::vector<char>& answers);

private:
    enum class State { Idle, Posted, Taken, Done };

    bool spinUntil(State wanted) const;
    void take(Hunhandle* handle);
    void run(const std::string& aff, const std::string& dic);

    std::mutex mutex_;
    std::condition_variable changed_;
    HunspellHandle handle_;
    std::atomic<State> state_{State::Idle};
    const std::vector<std::string>* words_ = nullptr;
    std::vector<char>* answers_ = nullptr;
    std::atomic<size_t> next_{0};
    bool quit_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace svc
