// Item providers: what a dragged, dropped or pasted item offers, one
// representation per kind of object (plain string, styled string). A load
// runs on a worker thread and completes there, once; the loader of a
// representation may take its time, fail, or never answer, so every load
// can be cancelled and the provider counts its loads still under way.
//
// Example:
//   auto provider = std::make_shared<ui::ItemProvider>();
//   provider->registerObject(ns::String(u"word"));
//   provider->loadObjectOfClass_completionHandler(ui::ItemProviderObjectClass::String,
//       [](const std::optional<ui::ItemProviderObject>& object, const ns::ErrorPtr& error) {
//           // on a worker thread: object->string is "word"
//       });
#pragma once

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Error.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ui {

inline const ns::String ItemProviderErrorDomain = u"ItemProviderErrorDomain";
enum ItemProviderErrorCode : ns::Integer {
    // The provider has no representation of the asked kind.
    ItemProviderUnavailableClassError = 1,
    // The representation's loader failed without an error of its own.
    ItemProviderLoadFailedError = 2,
};

enum class ItemProviderObjectClass { String, AttributedString };

// A loaded object: the representation that was asked for.
struct ItemProviderObject {
    std::optional<ns::String> string;
    std::optional<ns::AttributedString> attributedString;
};

// Called once, on a worker thread: the object, or nil and an error.
using ItemProviderCompletion = ns::Block<void(const std::optional<ItemProviderObject>&, const ns::ErrorPtr&)>;

// One load under way. After cancel() its completion is never called.
class ItemProviderLoad {
public:
    void cancel();
    bool isFinished() const;

private:
    friend class ItemProvider;
    struct State;
    std::shared_ptr<State> state_;
};
using ItemProviderLoadPtr = std::shared_ptr<ItemProviderLoad>;

class ItemProvider : public ns::Object {
public:
    // A representation's loader runs on a worker thread and calls `done`
    // once with the object or an error, from any thread, at any time.
    using Loader = ns::Block<void(ItemProviderCompletion done)>;

    ItemProvider() = default;
    ns::String className() const override { return u"NSItemProvider"; }

    // Representations ready at once.
    void registerObject(const ns::String& string);
    void registerObject(const ns::AttributedString& text);
    // A representation loaded on demand (replaces one of the same kind).
    void registerLoader(ItemProviderObjectClass kind, Loader loader);

    bool canLoadObjectOfClass(ItemProviderObjectClass kind) const;
    // Starts a load; the completion runs on a worker thread. A kind the
    // provider lacks fails with ItemProviderUnavailableClassError.
    ItemProviderLoadPtr loadObjectOfClass_completionHandler(ItemProviderObjectClass kind, ItemProviderCompletion completion);
    // Loads started and neither completed nor cancelled.
    ns::Integer pendingLoadCount() const { return pending_->load(); }
    // Cancels every load under way: their completions are never called.
    void cancelLoads();

private:
    std::map<ItemProviderObjectClass, Loader> loaders_;
    std::mutex loadsMutex_;
    std::vector<ItemProviderLoadPtr> loads_;  // under way, pruned as they finish
    std::shared_ptr<std::atomic<ns::Integer>> pending_ = std::make_shared<std::atomic<ns::Integer>>(0);
};

using ItemProviderPtr = std::shared_ptr<ItemProvider>;

}  // namespace ui
