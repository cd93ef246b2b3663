/*
 * Carries one lookup from its delayed start to the messages its delegate receives, and holds the
 * fields and lists gathered on the way. A timer or a direct call hands the operation to its
 * dictionary, main runs the stored invocation, and finishLookup settles the state and reports the
 * end. Local and online work may end in either order, so the merge is decided under mergeMutex_
 * and made by one side only. The fields are guarded by mutex_, and the queue of messages by
 * postMutex_. The object must be owned by a shared_ptr, since timers and messages hold it through
 * self().
 */
#include "Dictionary/Operation/VLNDictionaryOperation.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/Timer.hpp"

std::shared_ptr<VLNDictionaryOperation> VLNDictionaryOperation::make(std::shared_ptr<VLNDictionary> dictionary,
                                                                     Invocation invocation) {
    return std::make_shared<VLNDictionaryOperation>(std::move(dictionary), std::move(invocation));
}

VLNDictionaryOperation::VLNDictionaryOperation(std::shared_ptr<VLNDictionary> dictionary, Invocation invocation)
    : pDictionary_(std::move(dictionary)),
      invocation_(std::move(invocation)),
      pSelectedRange_(ns::Range::none()),
      pCreationDate_(ns::Date::now()) {
    resetWordLists();
}

VLNDictionaryOperation::~VLNDictionaryOperation() = default;

// The base class hands out a pointer to itself; the static cast is enough because the object is
// known to be of this class. It cannot be used in the constructor, where no shared_ptr owns the
// object yet.
std::shared_ptr<VLNDictionaryOperation> VLNDictionaryOperation::self() {
    return std::static_pointer_cast<VLNDictionaryOperation>(shared_from_this());
}

void VLNDictionaryOperation::main() {
    if (invocation_) invocation_(*this);
}

// ---- starting ------------------------------------------------------------------

void VLNDictionaryOperation::scheduleForExecutionWithDelay(double seconds) {
    // A second call drops the delay still running, so the time counts from the latest call. Zero
    // or less starts the lookup at once, on the calling thread and without a timer.
    cancelExecutionDelay();
    if (seconds <= 0) {
        executeOperationNow();
        return;
    }
    if (auto dictionary = pDictionary()) dictionary->addWaitingOperation(self());
    auto me = self();
    auto timer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(
        seconds, false, [me](ns::Timer&) { me->executeOperationNow(); });
    std::lock_guard lock(mutex_);
    pDelayTimer_ = std::move(timer);
}

void VLNDictionaryOperation::executeOperationNow() {
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        // Moving the pointer out leaves the field null, so of two callers only one gets the timer.
        // It is invalidated after the lock is released, so no timer code runs under mutex_.
        timer = std::move(pDelayTimer_);
    }
    if (timer) timer->invalidate();
    // Set before the dictionary gets the operation, because updateLookupAndWait drops updates
    // while the state is still Waiting.
    pOperationState_.store(VLNDictionaryOperationState::Executing);
    if (auto dictionary = pDictionary()) {
        dictionary->executeOperation(self());
        dictionary->removeWaitingOperation(*this);
    }
}

// Stops only the delay: the state stays Waiting and the delegate hears nothing, so the operation
// can be scheduled again.
void VLNDictionaryOperation::cancelExecutionDelay() {
    std::shared_ptr<ns::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        timer = std::move(pDelayTimer_);
    }
    if (timer && timer->isValid()) timer->invalidate();
    if (auto dictionary = pDictionary()) dictionary->removeWaitingOperation(*this);
}

// ---- finishing -----------------------------------------------------------------

VLNDictionaryOperation::OnlineMerge VLNDictionaryOperation::takeOnlineMerge(bool late) {
    // The order of the two tests matters: a side that comes too early must not use up the
    // permission, which the exchange hands out once. Callers hold mergeMutex_ and mutex_ is taken
    // inside it, so code holding mutex_ must not ask for mergeMutex_.
    if (!late || !pNotifyOnlineDicWhenDone_.exchange(false)) return {};
    std::lock_guard lock(mutex_);
    return onlineMerge_;
}

void VLNDictionaryOperation::finishLookup() {
    // A cancelled lookup reports its end without merging, so its online lists stay separate at
    // this point.
    if (isCancelled()) {
        pOperationState_.store(VLNDictionaryOperationState::Cancelled);
        operationCanceled();
        return;
    }
    OnlineMerge merge;
    {
        // Decided together with updateForOnlineDic, so that exactly one of them merges.
        std::lock_guard lock(mergeMutex_);
        merge = takeOnlineMerge(!pOnlineDicInProgress_.load());
        // With nothing to merge, Done is set before the lock is released. Were it set later, the
        // online side could slip in between, find the state still Executing and leave the merge to
        // a finishLookup that had already declined it.
        if (!merge) pOperationState_.store(VLNDictionaryOperationState::Done);
    }
    // The merge runs outside the lock, as it only needs the list accessors. Done follows it, so
    // whoever sees that state finds the lists merged.
    if (merge) {
        merge(*this);
        pOperationState_.store(VLNDictionaryOperationState::Done);
    }
    operationDone();
}

void VLNDictionaryOperation::updateForOnlineDic(bool wait) {
    OnlineMerge merge;
    {
        std::lock_guard lock(mergeMutex_);
        // The online side merges only when the local lookup has ended. If it is still executing,
        // the permission stays unused and finishLookup takes it. The update below is posted in
        // both cases, after any merge made here.
        merge = takeOnlineMerge(isUpdateLate());
    }
    if (merge) merge(*this);
    updateLookupAndWait(wait);
}

void VLNDictionaryOperation::setPOnlineDicInProgress(bool inProgress) {
    // The flag is atomic by itself; the lock keeps it from changing between finishLookup's look at
    // it and the step to Done.
    std::lock_guard lock(mergeMutex_);
    pOnlineDicInProgress_.store(inProgress);
}

// Reports a lookup again to another delegate without running the invocation. The delegate is put
// in place before finishLookup posts to it. A merge already made is not repeated, since its
// permission is spent; one still waiting for the online answer stays with the online side.
void VLNDictionaryOperation::reuseWithDelegate(std::shared_ptr<VLNDictionaryDelegate> delegate) {
    pOperationState_.store(VLNDictionaryOperationState::Executing);
    setPDelegate(std::move(delegate));
    finishLookup();
}

void VLNDictionaryOperation::updateLookupAndWait(bool wait) {
    if (pOperationState_.load() != VLNDictionaryOperationState::Waiting) post(&VLNDictionaryDelegate::lookUpUpdate, wait);
}

bool VLNDictionaryOperation::isUpdateLate() const {
    const auto state = pOperationState_.load();
    // A cancelled operation counts as late too, because finishLookup will not merge for it.
    return state == VLNDictionaryOperationState::Done || state == VLNDictionaryOperationState::Cancelled;
}

void VLNDictionaryOperation::operationDone() { post(&VLNDictionaryDelegate::lookUpDone, false); }
void VLNDictionaryOperation::operationUpdate() { post(&VLNDictionaryDelegate::lookUpUpdate, false); }
void VLNDictionaryOperation::operationCanceled() { post(&VLNDictionaryDelegate::lookUpCanceled, false); }

// Every message reaches the delegate, in the order posted, but not each on a
// turn of its own: an update that comes less than a frame after the last
// hand-over waits for the next message, and goes to the main thread with it.
// A lookup's updates thus wake the main thread about once a frame instead of
// once per source, and never later than the lookup's done or cancelled, after
// which every message goes at once (late online updates).
void VLNDictionaryOperation::post(void (VLNDictionaryDelegate::*message)(VLNDictionaryOperation&), bool wait) {
    constexpr auto cHandOverInterval = std::chrono::milliseconds(16);
    // The delegate of this moment: a later reuse must not receive this message.
    auto delegate = pDelegate();
    if (!delegate) return;
    auto me = self();
    std::vector<Message> batch;
    std::unique_lock lock(postMutex_);
    // Each message is stored with its own delegate, so one batch can serve two of them after a
    // reuse.
    heldMessages_.emplace_back(std::move(delegate), message);
    const auto now = std::chrono::steady_clock::now();
    // After a hand-over at 0 ms, updates at 5 and 12 ms are held, and one at 20 ms takes all three
    // along. Held updates do not move lastHandOver_, so a steady stream cannot put delivery off. A
    // done or cancelled message also carries the held updates, ahead of itself.
    if (message != &VLNDictionaryDelegate::lookUpUpdate) ended_ = true;
    else if (!wait && !ended_ && now - lastHandOver_ < cHandOverInterval) return;
    lastHandOver_ = now;
    batch.swap(heldMessages_);
    auto deliver = [me, batch = std::move(batch)] {
        for (const auto& [to, what] : batch) ((*to).*what)(*me);
    };
    // Queued under the lock, so that batches from two threads keep their order.
    if (!wait) return ns::dispatchMain(std::move(deliver));
    // Released before waiting for the main thread: a delegate called there may post in turn, and
    // would wait for this lock while this thread waits for it.
    lock.unlock();
    ns::dispatchMainSync(std::move(deliver));
}

// ---- fields --------------------------------------------------------------------

void VLNDictionaryOperation::resetWordLists() {
    std::lock_guard lock(mutex_);
    for (auto& l : lists_) l = {};
    // Without a value, the raw words are marked as not set, which differs from a list that was set
    // and is empty.
    pRawCompletions_.reset();
    pRawSuggestions_.reset();
}

std::shared_ptr<VLNDictionaryDelegate> VLNDictionaryOperation::pDelegate() const {
    std::lock_guard lock(mutex_);
    return pDelegate_;
}

void VLNDictionaryOperation::setPDelegate(std::shared_ptr<VLNDictionaryDelegate> delegate) {
    std::lock_guard lock(mutex_);
    pDelegate_ = std::move(delegate);
}

VLNDictionaryEntryPtr VLNDictionaryOperation::pSearch() const {
    std::lock_guard lock(mutex_);
    return pSearch_;
}

void VLNDictionaryOperation::setPSearch(VLNDictionaryEntryPtr search) {
    std::lock_guard lock(mutex_);
    pSearch_ = std::move(search);
}

std::optional<ns::String> VLNDictionaryOperation::pText() const {
    std::lock_guard lock(mutex_);
    return pText_;
}

void VLNDictionaryOperation::setPText(std::optional<ns::String> text) {
    std::lock_guard lock(mutex_);
    pText_ = std::move(text);
}

ns::Range VLNDictionaryOperation::pSelectedRange() const {
    std::lock_guard lock(mutex_);
    return pSelectedRange_;
}

void VLNDictionaryOperation::setPSelectedRange(ns::Range range) {
    std::lock_guard lock(mutex_);
    pSelectedRange_ = range;
}

// Returns a copy, so the caller can walk it without the lock while another thread changes the
// list. Changes to the copy count only once setList stores it.
VLNDictionaryEntries VLNDictionaryOperation::list(VLNDictionaryList which) const {
    std::lock_guard lock(mutex_);
    return lists_[static_cast<unsigned>(which)];
}

void VLNDictionaryOperation::setList(VLNDictionaryList which, VLNDictionaryEntries entries) {
    std::lock_guard lock(mutex_);
    lists_[static_cast<unsigned>(which)] = std::move(entries);
}

// Adds under a single lock, so two threads appending at once both keep their entries. Duplicates
// are not filtered here.
void VLNDictionaryOperation::appendToList(VLNDictionaryList which, const VLNDictionaryEntries& entries) {
    std::lock_guard lock(mutex_);
    auto& l = lists_[static_cast<unsigned>(which)];
    l.insert(l.end(), entries.begin(), entries.end());
}

std::optional<std::vector<ns::String>> VLNDictionaryOperation::pRawCompletions() const {
    std::lock_guard lock(mutex_);
    return pRawCompletions_;
}

void VLNDictionaryOperation::setPRawCompletions(std::optional<std::vector<ns::String>> words) {
    std::lock_guard lock(mutex_);
    pRawCompletions_ = std::move(words);
}

std::optional<std::vector<ns::String>> VLNDictionaryOperation::pRawSuggestions() const {
    std::lock_guard lock(mutex_);
    return pRawSuggestions_;
}

void VLNDictionaryOperation::setPRawSuggestions(std::optional<std::vector<ns::String>> words) {
    std::lock_guard lock(mutex_);
    pRawSuggestions_ = std::move(words);
}

// The function stays stored after takeOnlineMerge has copied it; what limits it to one run is the
// permission flag, not this field.
void VLNDictionaryOperation::setOnlineDicMerge(OnlineMerge merge) {
    std::lock_guard lock(mutex_);
    onlineMerge_ = std::move(merge);
}
