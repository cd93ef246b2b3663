#include "Platform/Services/TextChecker/SpellingDictionary.hpp"

#include "Platform/Services/TextChecker/SpellingGuesses.hpp"
#include "Platform/Services/TextChecker/SpellingIndexFile.hpp"

#include "Platform/Foundation/Runtime/SharedLibrary.hpp"

#include <hunspell.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

// hunspell bounds its search of a compound by time and reads clock() at every
// step of it, about five times per word asked; a guess list asks hundreds of
// words. glibc answers clock() with a system call that sums the CPU time of
// every thread of the process (no fast path in user space for it): 1.5–2 µs
// on a virtual machine, a fifth of a German word's check, and two threads
// reading it slow each other. Defined here and exported from the programs
// that link the checker (see its CMake target), this clock() answers from
// the calling thread's CPU time, read again only when the coarse monotonic
// clock, which is read in user space, has ticked (a few milliseconds at
// most): hunspell's limit of 50 ms of work is then seen at most a tick late,
// and is no longer shortened by the work of other threads.
extern "C" clock_t clock() noexcept {
    thread_local timespec tick{-1, 0};
    thread_local clock_t cpu = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    if (now.tv_sec != tick.tv_sec || now.tv_nsec != tick.tv_nsec) {
        tick = now;
        timespec used{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0) return static_cast<clock_t>(-1);
        cpu = static_cast<clock_t>(used.tv_sec * CLOCKS_PER_SEC + used.tv_nsec / (1000000000 / CLOCKS_PER_SEC));
    }
    return cpu;
}

namespace svc {

namespace {

bool isUTF8(const std::string& encoding) { return encoding == "UTF-8" || encoding == "utf-8" || encoding.empty(); }

std::string convert(const std::string& bytes, const char* to, const char* from) {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(bytes.size() * 4 + 8, '\0');
    int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                             static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

namespace {

// hunspell's functions, through its C interface, taken from the library when
// the first dictionary opens: a text command or a conversion never loads it.
#define VELMORA_HUNSPELL_FUNCTIONS(F)                                                                         \
    F(Hunspell_create) F(Hunspell_destroy) F(Hunspell_get_dic_encoding) F(Hunspell_spell) F(Hunspell_suggest) \
    F(Hunspell_free_list) F(Hunspell_add) F(Hunspell_remove)

struct HunspellLibrary {
    static constexpr const char* soname = "libhunspell-1.7.so.0";
    VELMORA_LIBRARY_FUNCTIONS(VELMORA_HUNSPELL_FUNCTIONS)
};

const HunspellLibrary& hunspell() { return ns::requiredLibraryFunctions<HunspellLibrary>(); }

// hunspell counts the users of a table it shares between its handles without
// a lock: handles are made and destroyed one at a time.
std::mutex& handlesMutex() {
    static std::mutex mutex;
    return mutex;
}

Hunhandle* createHandle(const std::string& aff, const std::string& dic) {
    std::lock_guard lock(handlesMutex());
    return hunspell().Hunspell_create(aff.c_str(), dic.c_str());
}

}  // namespace

void SpellingDictionary::HunspellClose::operator()(Hunhandle* handle) const {
    std::lock_guard lock(handlesMutex());
    hunspell().Hunspell_destroy(handle);
}

// A second handle of the dictionary on a thread of its own, which answers
// words of a list the guesses ask together (a handle is not to be shared
// across threads; two handles are independent). The words of a long
// compound cost tens of µs each and a guess list asks hundreds, a few to a
// few dozen at a time. Both threads take the next word unanswered, so that a
// dear word does not leave the other idle; the helper waits for the next
// list awhile before it sleeps, and a list it has not begun by the time the
// caller is through is taken back. The handle is read on that thread, while
// the first answers alone.
class SpellingDictionary::Helper {
public:
    Helper(std::string aff, std::string dic) : thread_([this, aff, dic] { run(aff, dic); }) {}
    ~Helper() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // The handle once read; nil before.
    Hunhandle* handle() {
        std::lock_guard lock(mutex_);
        return handle_.get();
    }
    // Answers `words` (in the dictionary's encoding; an empty one is
    // rejected) with `first`, the caller's handle, and this one.
    void answer(Hunhandle* first, const std::vector<std::string>& words, std::vector<char>& answers) {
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
        if (state_.compare_exchange_strong(posted, State::Idle, std::memory_order_acq_rel)) return;
        // The helper is on its last word: waiting for it awake costs less.
        if (!spinUntil(State::Done)) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return state_.load(std::memory_order_acquire) == State::Done; });
        }
        state_.store(State::Idle, std::memory_order_relaxed);
    }

private:
    enum class State { Idle, Posted, Taken, Done };

    // Whether the state became `wanted` within a short while (a few
    // questions' time), yielding the core meanwhile.
    bool spinUntil(State wanted) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(150);
        while (state_.load(std::memory_order_acquire) != wanted)
            if (std::chrono::steady_clock::now() >= until) return false;
            else std::this_thread::yield();
        return true;
    }
    void take(Hunhandle* handle) {
        const std::vector<std::string>& words = *words_;
        for (size_t i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < words.size();)
            (*answers_)[i] = !words[i].empty() && hunspell().Hunspell_spell(handle, words[i].c_str()) != 0;
    }
    void run(const std::string& aff, const std::string& dic) {
        HunspellHandle handle(createHandle(aff, dic));
        {
            std::lock_guard lock(mutex_);
            handle_ = std::move(handle);
        }
        for (;;) {
            // A guess asks its lists one after the other: the next comes
            // within microseconds, sooner than a sleeping thread wakes.
            spinUntil(State::Posted);
            State posted = State::Posted;
            if (!state_.compare_exchange_strong(posted, State::Taken, std::memory_order_acq_rel)) {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return quit_ || state_.load(std::memory_order_acquire) == State::Posted; });
                if (quit_) break;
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

std::shared_ptr<SpellingDictionary> SpellingDictionary::open(const std::string& directory,
                                                             const std::string& language,
                                                             const std::string& indexDirectory) {
    if (language.empty() || language.find('/') != std::string::npos || language.find("..") != std::string::npos)
        return nullptr;
    std::string aff = directory + "/" + language + ".aff", dic = directory + "/" + language + ".dic";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aff, ec) || !std::filesystem::is_regular_file(dic, ec)) return nullptr;
    HunspellHandle handle(createHandle(aff, dic));
    // The dictionary folder is part of the name: two folders may hold one language.
    std::string indexPath;
    if (!indexDirectory.empty()) {
        char folder[17];
        std::snprintf(folder, sizeof folder, "%016llx",
                      static_cast<unsigned long long>(std::hash<std::string>{}(directory)));
        indexPath = indexDirectory + "/Spelling_" + language + "_" + folder + ".idx";
    }
    return std::shared_ptr<SpellingDictionary>(
        new SpellingDictionary(std::move(handle), dic, language, std::move(indexPath)));
}

SpellingDictionary::SpellingDictionary(HunspellHandle handle, std::string dicPath, std::string language,
                                       std::string indexPath)
    : hunspell_(std::move(handle)),
      dicPath_(std::move(dicPath)),
      indexPath_(std::move(indexPath)),
      language_(std::move(language)) {
    const char* encoding = hunspell().Hunspell_get_dic_encoding(hunspell_.get());
    encoding_ = encoding ? encoding : "";
}

SpellingDictionary::~SpellingDictionary() = default;

std::string SpellingDictionary::toDictionary(const std::string& utf8) const {
    return isUTF8(encoding_) ? utf8 : convert(utf8, encoding_.c_str(), "UTF-8");
}

std::string SpellingDictionary::fromDictionary(const std::string& bytes) const {
    return isUTF8(encoding_) ? bytes : convert(bytes, "UTF-8", encoding_.c_str());
}

bool SpellingDictionary::spellLocked(const std::string& word) {
    if (word.empty() || word.size() > cMaximumWordBytes) return false;
    std::string bytes = toDictionary(word);
    return !bytes.empty() && hunspell().Hunspell_spell(hunspell_.get(), bytes.c_str()) != 0;
}

Hunhandle* SpellingDictionary::helperLocked() {
    if (!helper_) return nullptr;
    Hunhandle* second = helper_->handle();
    if (second && !helperHasLearned_) {
        for (const auto& w : learned_) hunspell().Hunspell_add(second, toDictionary(w).c_str());
        helperHasLearned_ = true;
    }
    return second;
}

bool SpellingDictionary::asksSideBySide() {
    std::lock_guard lock(mutex_);
    return helperLocked() != nullptr;
}

std::vector<bool> SpellingDictionary::spellManyLocked(const std::vector<std::string>& words) {
    std::vector<bool> out(words.size());
    Hunhandle* second = helperLocked();
    if (!second) {
        for (size_t i = 0; i < words.size(); ++i) out[i] = spellLocked(words[i]);
        return out;
    }
    std::vector<std::string> bytes(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        if (!words[i].empty() && words[i].size() <= cMaximumWordBytes) bytes[i] = toDictionary(words[i]);
    std::vector<char> answers(words.size(), 0);
    helper_->answer(hunspell_.get(), bytes, answers);
    for (size_t i = 0; i < words.size(); ++i) out[i] = answers[i] != 0;
    return out;
}

bool SpellingDictionary::spell(const std::string& word) {
    std::lock_guard lock(mutex_);
    return spellLocked(word);
}

const SpellingWords& SpellingDictionary::wordsLocked() {
    if (!words_) {
        std::string aff = dicPath_.substr(0, dicPath_.size() - 4) + ".aff";
        words_ = SpellingIndexFile::load(indexPath_, {dicPath_, aff}, [this] {
            std::vector<std::string> words = SpellingWords::readDicWords(dicPath_);
            if (!isUTF8(encoding_))
                for (auto& w : words) w = fromDictionary(w);
            return SpellingWords(std::move(words), language_);
        });
    }
    return *words_;
}

std::vector<std::string> SpellingDictionary::guesses(const std::string& word) {
    if (word.empty() || word.size() > cMaximumWordBytes) return {};
    std::lock_guard lock(mutex_);
    // The second handle costs a dictionary's read and memory: it is started
    // by a second guess list, so a command that asks once never pays for it.
    if (!helper_ && ++guessLists_ >= 2)
        helper_ = std::make_unique<Helper>(dicPath_.substr(0, dicPath_.size() - 4) + ".aff", dicPath_);
    auto spell = [this](const std::string& w) { return spellLocked(w); };
    const SpellingWords& words = wordsLocked();
    if (!runs_) runs_ = std::make_unique<LetterRuns>(words);
    auto spellMany = [this](const std::vector<std::string>& list) { return spellManyLocked(list); };
    std::vector<std::string> found =
        spellingGuesses(words, utf32FromUTF8(word), language_, spell, 10, runs_.get(), spellMany);
    if (found.empty()) {
        char** suggestions = nullptr;
        const int count = hunspell().Hunspell_suggest(hunspell_.get(), &suggestions, toDictionary(word).c_str());
        for (int i = 0; i < count; ++i) found.push_back(fromDictionary(suggestions[i]));
        hunspell().Hunspell_free_list(hunspell_.get(), &suggestions, count);
    }
    return found;
}

std::vector<std::string> SpellingDictionary::completions(const std::string& partialWord) {
    if (partialWord.empty() || partialWord.size() > cMaximumWordBytes) return {};
    std::lock_guard lock(mutex_);
    const SpellingWords& words = wordsLocked();
    std::u32string partial = utf32FromUTF8(partialWord);
    std::u32string prefix = lowercased(partial);
    std::vector<std::u32string> found;
    for (uint32_t i : words.wordsWithPrefix(prefix)) {
        if (words.key(i) == prefix) continue;
        std::u32string w = utf32FromUTF8(words.word(i));
        // The typed capital stays ("Hau" → "Haus", "Hause").
        if (partial[0] != prefix[0]) w[0] = uppercased(w[0]);
        if (std::find(found.begin(), found.end(), w) == found.end()) found.push_back(std::move(w));
    }
    for (const auto& l : learned_) {
        std::u32string w = utf32FromUTF8(l);
        if (w.size() > prefix.size() && lowercased(w).compare(0, prefix.size(), prefix) == 0 &&
            std::find(found.begin(), found.end(), w) == found.end())
            found.push_back(std::move(w));
    }
    // Shortest first; among words of one length, those spelled as typed.
    auto asTyped = [&](const std::u32string& w) { return w.compare(0, partial.size(), partial) == 0; };
    std::stable_sort(found.begin(), found.end(), [&](const std::u32string& a, const std::u32string& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        if (asTyped(a) != asTyped(b)) return asTyped(a);
        return a < b;
    });
    if (found.size() > 50) found.resize(50);
    std::vector<std::string> out;
    for (const auto& w : found) out.push_back(utf8FromUTF32(w));
    return out;
}

void SpellingDictionary::learn(const std::string& word) {
    std::lock_guard lock(mutex_);
    if (learned_.count(word) || spellLocked(word)) return;
    std::string bytes = toDictionary(word);
    if (bytes.empty()) return;
    hunspell().Hunspell_add(hunspell_.get(), bytes.c_str());
    if (helperHasLearned_) hunspell().Hunspell_add(helper_->handle(), bytes.c_str());
    learned_.insert(word);
}

void SpellingDictionary::unlearn(const std::string& word) {
    std::lock_guard lock(mutex_);
    if (!learned_.erase(word)) return;
    hunspell().Hunspell_remove(hunspell_.get(), toDictionary(word).c_str());
    if (helperHasLearned_) hunspell().Hunspell_remove(helper_->handle(), toDictionary(word).c_str());
}

}  // namespace svc
