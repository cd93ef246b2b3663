/*
 * Hands out registered representations asynchronously. A load copies the loader for its kind, runs
 * it on a worker queue and passes the answer to the completion in a second queued job. The load
 * handle, the loader's callback and the provider's counter meet in one shared state, whose end()
 * settles whether an answer or a cancellation came first; the winner must then call release() to
 * bring the count down.
 */
#include "Platform/UI/ItemProvider.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"

namespace ui {

struct ItemProviderLoad::State {
    std::mutex mutex;
    ItemProviderCompletion completion;
    bool finished = false;
    // Shared ownership lets a late answer still count down after the provider is gone.
    std::shared_ptr<std::atomic<ns::Integer>> pending;

    // Takes the completion once; false when the load already ended.
    bool end(ItemProviderCompletion* taken) {
        // The lock makes the check and the flag one step, so when an answer and a cancel race just
        // one gets true, and the count drops once per load.
        std::lock_guard lock(mutex);
        if (finished) return false;
        finished = true;
        if (taken) *taken = std::move(completion);
        completion = nullptr;
        return true;
    }
    void release() {
        // Count first, then wake, so a main loop waiting on the count finds the new value when it
        // rechecks.
        pending->fetch_sub(1);
        ns::RunLoop::main().wakeUp();
    }
};

void ItemProviderLoad::cancel() {
    if (state_ && state_->end(nullptr)) state_->release();
}

bool ItemProviderLoad::isFinished() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

void ItemProvider::registerObject(const ns::String& string) {
    registerLoader(ItemProviderObjectClass::String, [string](ItemProviderCompletion done) {
        done(ItemProviderObject{string, std::nullopt}, nullptr);
    });
}

void ItemProvider::registerObject(const ns::AttributedString& text) {
    registerLoader(ItemProviderObjectClass::AttributedString, [text](ItemProviderCompletion done) {
        done(ItemProviderObject{std::nullopt, text}, nullptr);
    });
}

void ItemProvider::registerLoader(ItemProviderObjectClass kind, Loader loader) { loaders_[kind] = std::move(loader); }

void ItemProvider::cancelLoads() {
    std::vector<ItemProviderLoadPtr> loads;
    {
        std::lock_guard lock(loadsMutex_);
        // Cancelling destroys completions, whose captures may run code that starts another load
        // and takes this mutex, so the list is emptied under the lock and cancelled outside it.
        loads.swap(loads_);
    }
    for (auto& load : loads) load->cancel();
}

bool ItemProvider::canLoadObjectOfClass(ItemProviderObjectClass kind) const {
    auto found = loaders_.find(kind);
    return found != loaders_.end() && found->second;
}

ItemProviderLoadPtr ItemProvider::loadObjectOfClass_completionHandler(ItemProviderObjectClass kind,
                                                                      ItemProviderCompletion completion) {
    auto load = std::make_shared<ItemProviderLoad>();
    auto state = std::make_shared<ItemProviderLoad::State>();
    state->completion = std::move(completion);
    state->pending = pending_;
    load->state_ = state;
    pending_->fetch_add(1);
    {
        std::lock_guard lock(loadsMutex_);
        std::erase_if(loads_, [](const ItemProviderLoadPtr& other) { return other->isFinished(); });
        loads_.push_back(load);
    }

    // Copied on the calling thread, so registering a replacement later leaves this load on the old
    // loader.
    Loader loader;
    if (auto found = loaders_.find(kind); found != loaders_.end()) loader = found->second;
    // The answer always reaches the completion on a worker, whichever thread
    // the loader answers from; the load counts as pending until the
    // completion has returned, so a caller waiting for it sees its effects.
    auto finish = [state](const std::optional<ItemProviderObject>& object, const ns::ErrorPtr& error) {
        ItemProviderCompletion taken;
        // A second answer, or one after a cancel, is dropped here.
        if (!state->end(&taken)) return;
        ns::DispatchQueue::global().async([state, taken = std::move(taken), object, error] {
            if (taken) taken(object, error);
            state->release();
        });
    };
    ns::DispatchQueue::global().async([loader = std::move(loader), finish] {
        if (!loader) {
            finish(std::nullopt, ns::Error::errorWithDomain_code_message(ItemProviderErrorDomain, ItemProviderUnavailableClassError,
                                                                       u"The item offers no object of that kind."));
            return;
        }
        // A loader that never answers leaves the load counted until it is cancelled.
        loader(finish);
    });
    return load;
}

}  // namespace ui
