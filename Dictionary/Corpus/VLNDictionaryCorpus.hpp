// The user's own writing as a source of completions and next words: one
// shared corpus of text lines, newest first, each line stored once, kept
// under a device-dependent length limit and cleaned of near-duplicate lines
// in the background. The same scans run over the current document's text,
// which the lookup pipeline passes in.
//
// The corpus is private text: it lives in its own file in Library
// ("cVLNDictionaryCorpusPersistenceID", readable by the owner only) and is
// never written to the log. A corpus an older version kept in the user
// defaults under that key is moved into the file once.
//
// Threads: adds, saves, memory warnings and timers on the main thread; the
// lookups on the dictionary's lookup queue; the clean-up on a low-priority
// worker. One recursive lock guards the text. The main thread never waits for
// it: adds and saves try the lock and, when a lookup or anything else holds
// or wants it, retry 2.0 s later. Lookups collect their candidates under the
// lock and ask the spell checker (which runs on the main thread) only after
// releasing it, so a lookup never holds the lock while it waits for the main
// thread. A count of foreground users (not one flag that any of them could
// clear for the others) tells the clean-up to give way.
//
// Example:
//   auto corpus = VLNDictionaryCorpus::getInstance();
//   corpus->addText(u"I like tea.\nI like coffee.");          // saved 2.0 s later
//   corpus->lookUpAdjacentsInCorpusForWord(u"like");           // tea, coffee
//   corpus->lookUpCompletionsInCorpusForWord_caseSensitive_withMode(u"cof", true, 0);  // coffee
#pragma once

#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Platform/Foundation/Values/Range.hpp"
#include "Platform/Foundation/Values/String.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class VLNDictionary;
namespace ns {
class FileLock;
}

class VLNDictionaryCorpus final : public ns::Object {
public:
    static constexpr ns::UInteger cFastLimit = 0x10000, cSlowLimit = 0x8000;
    static constexpr ns::UInteger cFastMinimum = 0x4000, cSlowMinimum = 0x2000;
    static constexpr double cRetryDelay = 2.0;
    static constexpr double cCleanupDelay = 300.0;
    static constexpr double cCleanupThreshold = 80.0;
    static constexpr double cCompletionBudget = 100, cAdjacentBudget = 200, cBackwardBudget = 100;
    // An add stops after the line with which it has added the corpus limit's
    // worth of units, or has read this many times the limit of the text.
    static constexpr std::size_t cAddExamineFactor = 16;

    // The shared corpus, loaded on first use (the cleanup is scheduled then).
    static std::shared_ptr<VLNDictionaryCorpus> getInstance();
    // Forgets the shared corpus (the home changed; tests).
    static void resetInstance();
    static bool supportsCorpus() { return true; }
    // A corpus of its own (tests, the command line): loaded from the home's
    // file, no cleanup scheduled. `dictionary` answers the word checks; nil
    // means the shared facade.
    static std::shared_ptr<VLNDictionaryCorpus> make(std::shared_ptr<VLNDictionary> dictionary = nullptr);
    // Library/cVLNDictionaryCorpusPersistenceID of the current home.
    static ns::String persistencePath();
    // For a process that shares the home with others (the command line):
    // holds the file's lock ("….lock" beside it, waiting while another
    // process holds it) from reading the stored corpus to storing it again
    // with the text's new lines, so that no other writer's lines are lost.
    // The corpus as stored; its lastSaveError() tells whether it was written.
    static std::shared_ptr<VLNDictionaryCorpus> addTextToStoredCorpus(const ns::String& text);

    // Adds the text's lines not yet in the corpus at the front, in time linear
    // in what it reads of the text, up to the limit's worth of new lines (see
    // cAddExamineFactor); postponed 2.0 s while the corpus is in use.
    void addText(const ns::String& text);
    // Cuts the corpus to its limit (then back to its last blank) and stores it;
    // YES when it cut something. Postponed 2.0 s while the corpus is in use.
    bool limitCorpusAndSave();
    void handleMemoryWarning();

    VLNDictionaryEntries lookUpAdjacentsInCorpusForWord(const ns::String& word);
    VLNDictionaryEntries lookUpAdjacentsInText_forWord_withPosition_andWordCheck(const ns::String& text,
                                                                                const ns::String& word,
                                                                                ns::Range range, bool check);
    // Counts the following words into `counted` (NYXQuantifyString elements);
    // answers the milliseconds it took.
    std::int64_t lookUpAdjacentsInText_forWord_mergeIn_searchBackward_limitTime(const ns::String& text,
                                                                              const ns::String& word,
                                                                              ns::Array& counted, bool backward,
                                                                              ns::UInteger limit);
    // Case-insensitive with word check, whatever `caseSensitive` says.
    VLNDictionaryEntries lookUpCompletionsInCorpusForWord_caseSensitive_withMode(const ns::String& fragment,
                                                                                bool caseSensitive, std::int32_t mode);
    // Mode 0 begins with, 1 ends with, 2 contains the fragment (not at either end).
    VLNDictionaryEntries lookUpCompletionsInText_forWord_caseSensitive_withMode_andWordCheck(
        const ns::String& text, const ns::String& fragment, bool caseSensitive, std::int32_t mode, bool check);

    // Starts a pass on the low-priority queue when one is needed, else reschedules.
    void cleanupCorpus();
    void cleanupCorpusAfterDelay();
    // One pass on the calling thread (the worker's body); YES when it ran to its end.
    bool runCleanupPass(double threshold);

    // ---- fields ----------------------------------------------------------------
    // A copy of the corpus. Takes the lock: not for the main thread while a lookup may run.
    ns::String pCorpus() const;
    // Replaces the corpus (tests, the command line); no save.
    void setPCorpus(const ns::String& corpus);
    ns::UInteger pCorpusLimit() const { return pCorpusLimit_.load(); }
    void setPCorpusLimit(ns::UInteger limit) { pCorpusLimit_.store(limit); }
    bool pCleanupInProgress() const { return pCleanupInProgress_.load(); }
    // A foreground caller is using or waiting for the corpus.
    bool pProtectCorpus() const { return pProtectCorpus_.load() > 0; }
    bool pNeedsCleanup() const { return pNeedsCleanup_.load(); }
    void setPNeedsCleanup(bool needed) { pNeedsCleanup_.store(needed); }
    ns::UInteger pCleanupContinue() const { return pCleanupContinue_.load(); }
    void setPCleanupContinue(ns::UInteger position) { pCleanupContinue_.store(position); }
    // The error of the last save; nil when it was written.
    ns::ErrorPtr lastSaveError() const;

    ns::String description() const override;
    ns::String className() const override { return u"VLNDictionaryCorpus"; }

    explicit VLNDictionaryCorpus(std::shared_ptr<VLNDictionary> dictionary);

private:
    // A foreground user of the corpus for the length of a scope; the
    // clean-up gives way while any is there.
    class Protection {
    public:
        explicit Protection(VLNDictionaryCorpus& corpus) : corpus_(corpus) { ++corpus_.pProtectCorpus_; }
        ~Protection() { --corpus_.pProtectCorpus_; }
        Protection(const Protection&) = delete;
        Protection& operator=(const Protection&) = delete;

    private:
        VLNDictionaryCorpus& corpus_;
    };
    // The lock of the stored corpus ("….lock" beside the file), shared with
    // the other processes of the home; held from reading the file to writing it.
    class StoredCorpusLock {
    public:
        StoredCorpusLock();
        ~StoredCorpusLock();
        StoredCorpusLock(const StoredCorpusLock&) = delete;
        StoredCorpusLock& operator=(const StoredCorpusLock&) = delete;

    private:
        std::unique_ptr<ns::FileLock> lock_;
    };
    std::shared_ptr<VLNDictionary> dictionary() const;
    void load();
    // Under the corpus lock: the add's walk; YES when it added a line.
    bool addNewLinesOf(const ns::String& text);
    // Under the file's lock and the corpus lock: puts the lines that others
    // stored since this corpus last read or wrote the file in front.
    void takeInLinesStoredMeanwhile();
    // Under the file's lock and the corpus lock.
    bool save();
    // The checker's verdict on a candidate; called without the lock.
    bool passesWordCheck(const ns::String& word, const ns::CharacterSet& oneCharacterWords);
    VLNDictionaryEntries checkedEntries(const std::vector<ns::String>& candidates, bool check, std::size_t limit,
                                        VLNDictionaryEntrySource source);
    VLNDictionaryEntries adjacents(const std::optional<ns::String>& text, const ns::String& word, ns::Range range,
                                   bool check, VLNDictionaryEntrySource source);
    std::vector<ns::String> completionCandidates(const ns::String& text, const ns::String& fragment,
                                                 bool caseSensitive, std::int32_t mode);
    void retryLater(const ns::String& selector, const ns::Id& argument, std::function<void()> call);

    std::weak_ptr<VLNDictionary> pDictionary_;
    bool sharedDictionary_;
    mutable std::recursive_mutex pCorpusLock_;
    ns::MutableString pCorpus_;
    // What the file held when this corpus last read or wrote it.
    ns::String storedCorpus_;
    std::atomic<ns::UInteger> pCorpusLimit_;
    std::atomic<bool> pCleanupInProgress_{false};
    std::atomic<int> pProtectCorpus_{0};
    std::atomic<bool> pNeedsCleanup_{false};
    std::atomic<ns::UInteger> pCleanupContinue_{0};
    mutable std::mutex errorMutex_;
    ns::ErrorPtr lastSaveError_;
};
