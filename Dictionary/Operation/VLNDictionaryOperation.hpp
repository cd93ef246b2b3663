// One lookup of one word: the facade fills in what to look up and a snapshot
// of the editor text, delays it if asked, runs it on its serial lookup queue,
// and the operation reports to its delegate on the main thread. A finished
// full lookup stays in the facade's cache and can be handed to another
// delegate later (`reuseWithDelegate`).
//
// The lookup thread writes the result lists while the main thread reads
// them: a list is only ever published whole (set or extended under the
// operation's lock) and readers get a copy taken under that lock, so no
// reader sees a list in the middle of a change. Entries already published
// are not changed any more.
//
// The online dictionary's results are merged exactly once, by whichever ends
// last: the local lookup (`finishLookup`) or the online request
// (`updateForOnlineDic`). Both decide under one lock.
//
// Example:
//   auto op = VLNDictionaryOperation::make(dictionary, [](VLNDictionaryOperation& o) {
//       o.setList(VLNDictionaryList::Completions, {…});
//       o.finishLookup();
//   });
//   op->setPDelegate(menu);
//   op->scheduleForExecutionWithDelay(0.1);   // menu->lookUpDone(*op) on a later turn
#pragma once

#include "Dictionary/Operation/VLNDictionaryDelegate.hpp"
#include "Dictionary/Entry/VLNDictionaryEntry.hpp"

#include "Platform/Foundation/Runtime/Operation.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Range.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class VLNDictionary;

namespace ns {
class Timer;
}

// The nine entry lists of an operation.
enum class VLNDictionaryList : unsigned {
    Adjacents, Completions, Fragments, Inflections, Suffixes, Suggestions, Synonyms, SynonymsExtended,
    SynonymsWiktionary
};

class VLNDictionaryOperation final : public ns::Operation {
public:
    using Invocation = std::function<void(VLNDictionaryOperation&)>;
    using OnlineMerge = std::function<void(VLNDictionaryOperation&)>;

    // initWithTarget:selector:object: the queue runs `invocation` with the
    // operation itself (the facade's lookUpOperation:).
    static std::shared_ptr<VLNDictionaryOperation> make(std::shared_ptr<VLNDictionary> dictionary,
                                                        Invocation invocation);
    VLNDictionaryOperation(std::shared_ptr<VLNDictionary> dictionary, Invocation invocation);
    ~VLNDictionaryOperation() override;

    void scheduleForExecutionWithDelay(double seconds);
    void executeOperationNow();
    void cancelExecutionDelay();
    void finishLookup();
    void reuseWithDelegate(std::shared_ptr<VLNDictionaryDelegate> delegate);
    void updateLookupAndWait(bool wait);
    // The online request has ended (after clearing pOnlineDicInProgress).
    void updateForOnlineDic(bool wait);
    bool isUpdateLate() const;
    void resetWordLists();

    // ---- fields ----------------------------------------------------------------
    // The facade; weak, because the facade's cache holds finished operations.
    std::shared_ptr<VLNDictionary> pDictionary() const { return pDictionary_.lock(); }
    std::shared_ptr<VLNDictionaryDelegate> pDelegate() const;
    void setPDelegate(std::shared_ptr<VLNDictionaryDelegate> delegate);
    VLNDictionaryLookupType pType() const { return pType_.load(); }
    void setPType(VLNDictionaryLookupType type) { pType_.store(type); }
    VLNDictionaryRating pRating() const { return pRating_.load(); }
    void setPRating(VLNDictionaryRating rating) { pRating_.store(rating); }
    bool pIsLearned() const { return pIsLearned_.load(); }
    void setPIsLearned(bool learned) { pIsLearned_.store(learned); }
    VLNDictionaryOperationState pOperationState() const { return pOperationState_.load(); }
    const ns::Date& pCreationDate() const { return pCreationDate_; }

    VLNDictionaryEntryPtr pSearch() const;
    void setPSearch(VLNDictionaryEntryPtr search);
    std::optional<ns::String> pText() const;
    void setPText(std::optional<ns::String> text);
    ns::Range pSelectedRange() const;
    void setPSelectedRange(ns::Range range);

    // A copy of a list as it is now.
    VLNDictionaryEntries list(VLNDictionaryList which) const;
    void setList(VLNDictionaryList which, VLNDictionaryEntries entries);
    void appendToList(VLNDictionaryList which, const VLNDictionaryEntries& entries);
    VLNDictionaryEntries pCompletions() const { return list(VLNDictionaryList::Completions); }
    VLNDictionaryEntries pSuggestions() const { return list(VLNDictionaryList::Suggestions); }

    // Transfer slots for the checker's completions and guesses (nil until set).
    std::optional<std::vector<ns::String>> pRawCompletions() const;
    void setPRawCompletions(std::optional<std::vector<ns::String>> words);
    std::optional<std::vector<ns::String>> pRawSuggestions() const;
    void setPRawSuggestions(std::optional<std::vector<ns::String>> words);

    // The online dictionary's side.
    bool pNotifyOnlineDicWhenDone() const { return pNotifyOnlineDicWhenDone_.load(); }
    void setPNotifyOnlineDicWhenDone(bool notify) { pNotifyOnlineDicWhenDone_.store(notify); }
    bool pOnlineDicInProgress() const { return pOnlineDicInProgress_.load(); }
    void setPOnlineDicInProgress(bool inProgress);
    int pWiktionaryHasPage() const { return pWiktionaryHasPage_.load(); }
    void setPWiktionaryHasPage(int hasPage) { pWiktionaryHasPage_.store(hasPage); }
    bool pWiktionaryRating() const { return pWiktionaryRating_.load(); }
    void setPWiktionaryRating(bool known) { pWiktionaryRating_.store(known); }
    // VLNOnlineDictionary::operationIsDone: — what merges the online results.
    void setOnlineDicMerge(OnlineMerge merge);

    ns::String className() const override { return u"VLNDictionaryOperation"; }

protected:
    void main() override;

private:
    std::shared_ptr<VLNDictionaryOperation> self();
    // Posts one message to the delegate as it is now, for a later turn of the main loop.
    void operationDone();
    void operationUpdate();
    void operationCanceled();
    void post(void (VLNDictionaryDelegate::*message)(VLNDictionaryOperation&), bool wait);
    using Message = std::pair<std::shared_ptr<VLNDictionaryDelegate>, void (VLNDictionaryDelegate::*)(VLNDictionaryOperation&)>;
    // Clears the notify flag and hands back the merge when it is this caller's turn.
    OnlineMerge takeOnlineMerge(bool late);

    const std::weak_ptr<VLNDictionary> pDictionary_;
    const Invocation invocation_;
    mutable std::mutex mutex_;
    std::shared_ptr<VLNDictionaryDelegate> pDelegate_;
    std::atomic<VLNDictionaryLookupType> pType_{VLNDictionaryLookupType::Full};
    std::atomic<VLNDictionaryRating> pRating_{VLNDictionaryRating::None};
    std::atomic<bool> pIsLearned_{false};
    std::atomic<VLNDictionaryOperationState> pOperationState_{VLNDictionaryOperationState::Waiting};
    VLNDictionaryEntryPtr pSearch_;
    std::optional<ns::String> pText_;
    ns::Range pSelectedRange_;
    std::array<VLNDictionaryEntries, 9> lists_;
    std::optional<std::vector<ns::String>> pRawCompletions_, pRawSuggestions_;
    std::atomic<bool> pNotifyOnlineDicWhenDone_{false};
    std::atomic<bool> pOnlineDicInProgress_{false};
    std::atomic<int> pWiktionaryHasPage_{0};
    std::atomic<bool> pWiktionaryRating_{false};
    OnlineMerge onlineMerge_;
    std::mutex mergeMutex_;
    std::shared_ptr<ns::Timer> pDelayTimer_;
    // Messages not yet handed to the main thread, in order (see post).
    std::mutex postMutex_;
    std::vector<Message> heldMessages_;
    std::chrono::steady_clock::time_point lastHandOver_{};
    bool ended_ = false;
    const ns::Date pCreationDate_;
};
