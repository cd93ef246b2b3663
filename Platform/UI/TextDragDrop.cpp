/*
 * Turns dropped or pasted items into text and remembers which delegates belong to which text view.
 * The default paste delegate starts a load, its completion sets a result on the item, and the item
 * stores the first result under its mutex and then calls the waiting handler. Delegates live in
 * one static table that owns neither views nor delegates. The animation switch is a separate
 * process-wide flag.
 */
#include "Platform/UI/TextDragDrop.hpp"

#include "Platform/Foundation/Values/Thread.hpp"
#include "Platform/UI/TextView.hpp"

#include <atomic>
#include <map>

namespace ui {

// Null items and items without a provider are passed over, so a session with nothing usable
// answers false.
bool DropSession::canLoadObjectsOfClass(ItemProviderObjectClass kind) const {
    for (const auto& item : items)
        if (item && item->itemProvider && item->itemProvider->canLoadObjectOfClass(kind)) return true;
    return false;
}

// ---- paste items -----------------------------------------------------------------------------------------

void TextPasteItem::setStringResult(const ns::String& string) { resolve(Result{ns::AttributedString(string), false}); }

// The flag marks the text as styled, which makes the insertion write its attributes back into the
// storage.
void TextPasteItem::setAttributedStringResult(const ns::AttributedString& text) { resolve(Result{text, true}); }

// Without a default text the item still resolves, to no result. Left unresolved, it would hold up
// the other items of its drop.
void TextPasteItem::setDefaultResult() {
    if (defaultResult_) resolve(Result{*defaultResult_, true});
    else resolve(std::nullopt);
}

void TextPasteItem::setNoResult() { resolve(std::nullopt); }

// Also true for an item resolved to no result. result() is empty both before that and after it, so
// only this call tells the two apart.
bool TextPasteItem::hasResult() const {
    std::lock_guard lock(mutex_);
    return resolved_;
}

std::optional<TextPasteItem::Result> TextPasteItem::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

// The test and the store share one lock, so a result arriving from another thread either is seen
// here or finds the handler in place. If the item is already resolved, the handler runs at once on
// the calling thread.
void TextPasteItem::setResultHandler(ns::Block<void()> handler) {
    bool resolved;
    {
        std::lock_guard lock(mutex_);
        resolved = resolved_;
        // Moved only when unresolved, so the check after the lock still has a handler to call.
        if (!resolved) handler_ = std::move(handler);
    }
    if (resolved && handler) handler();
}

// The first result wins and later calls return without effect. The handler is taken out under the
// lock but called after it, because it may ask hasResult() or result(), which lock the same
// non-recursive mutex.
void TextPasteItem::resolve(std::optional<Result> result) {
    ns::Block<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (resolved_) return;
        resolved_ = true;
        result_ = std::move(result);
        handler = std::move(handler_);
        handler_ = nullptr;
    }
    if (handler) handler();
}

// ---- the default paste delegate ----------------------------------------------------------------------------

void TextPasteDelegate::textPasteConfigurationSupporting_transformPasteItem(TextView&, const TextPasteItemPtr& item) {
    if (item->defaultAttributedString() || !item->itemProvider()) {
        item->setDefaultResult();
        return;
    }
    const auto& provider = item->itemProvider();
    // Captures the item and provider by shared pointer, so both outlive this call until the load
    // completes.
    auto loadString = [item, provider] {
        if (!provider->canLoadObjectOfClass(ItemProviderObjectClass::String)) {
            item->setNoResult();
            return;
        }
        provider->loadObjectOfClass_completionHandler(ItemProviderObjectClass::String,
                                                      [item](const std::optional<ItemProviderObject>& object, const ns::ErrorPtr&) {
                                                          if (object && object->string) item->setStringResult(*object->string);
                                                          else item->setNoResult();
                                                      });
    };
    if (!provider->canLoadObjectOfClass(ItemProviderObjectClass::AttributedString)) {
        loadString();
        return;
    }
    // A styled load that yields nothing falls back to the plain string, and that to no result, so
    // each path resolves the item.
    provider->loadObjectOfClass_completionHandler(
        ItemProviderObjectClass::AttributedString,
        [item, loadString](const std::optional<ItemProviderObject>& object, const ns::ErrorPtr&) {
            if (object && object->attributedString) item->setAttributedStringResult(*object->attributedString);
            else loadString();
        });
}

// Nothing is put between the items: "ab" and "cd" give "abcd".
ns::AttributedString TextPasteDelegate::textPasteConfigurationSupporting_combineItemAttributedStrings_forRange(
    TextView&, const std::vector<ns::AttributedString>& strings, const TextRangePtr&) {
    ns::MutableAttributedString combined;
    for (const auto& string : strings) combined.appendAttributedString(string);
    return combined;
}

// ---- delegates per view ----------------------------------------------------------------------------------------

namespace {

struct Delegates {
    std::weak_ptr<const ns::Object> view;
    std::weak_ptr<TextDragDelegate> drag;
    std::weak_ptr<TextDropDelegate> drop;
    std::weak_ptr<TextPasteDelegate> paste;
};

// Main thread only, as every view. Keyed by address; an entry whose view is
// gone is dropped when met, so a new view at the same address starts clean.
std::map<const TextView*, Delegates>& delegatesByView() {
    static std::map<const TextView*, Delegates> delegates;
    return delegates;
}

// Each call first sweeps out the entries of dead views. The returned pointer leads into the map,
// whose nodes do not move, so it holds until that entry is erased. Without create, an unknown view
// gives null and adds nothing.
Delegates* entry(const TextView& view, bool create) {
    auto& delegates = delegatesByView();
    std::erase_if(delegates, [](const auto& pair) { return pair.second.view.expired(); });
    auto found = delegates.find(&view);
    const ns::Object* identity = &view;
    if (found != delegates.end() && found->second.view.lock().get() == identity) return &found->second;
    if (!create) return nullptr;
    Delegates fresh;
    // The view must be owned by a shared pointer. Otherwise this is empty, and the next call
    // sweeps the entry away.
    fresh.view = view.weak_from_this();
    return &(delegates[&view] = fresh);
}

}  // namespace

namespace TextView_DragDrop {

// Setting null clears this one delegate and leaves the view's other two alone.
void setTextDragDelegate(const TextView& view, const TextDragDelegatePtr& delegate) { entry(view, true)->drag = delegate; }
void setTextDropDelegate(const TextView& view, const TextDropDelegatePtr& delegate) { entry(view, true)->drop = delegate; }
void setPasteDelegate(const TextView& view, const TextPasteDelegatePtr& delegate) { entry(view, true)->paste = delegate; }

TextDragDelegatePtr textDragDelegate(const TextView& view) {
    auto found = entry(view, false);
    return found ? found->drag.lock() : nullptr;
}

TextDropDelegatePtr textDropDelegate(const TextView& view) {
    auto found = entry(view, false);
    return found ? found->drop.lock() : nullptr;
}

TextPasteDelegatePtr pasteDelegate(const TextView& view) {
    auto found = entry(view, false);
    return found ? found->paste.lock() : nullptr;
}

}  // namespace TextView_DragDrop

namespace View_Animations {

namespace {
// Atomic, so it may be read and set from any thread, unlike the delegate table.
std::atomic<bool> enabled{true};
}

bool areAnimationsEnabled() { return enabled.load(); }
void setAnimationsEnabled(bool on) { enabled.store(on); }

}  // namespace View_Animations

}  // namespace ui
