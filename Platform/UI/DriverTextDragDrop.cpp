/*
 * Carries out text drags, drops and pastes from start to finish on the main run loop. Whatever
 * drop the system hands back goes through settle, which waits for its item loads and then lets the
 * driver run until idle. The item builders only put together providers, and the failing and silent
 * ones differ from the rest in the loader they register.
 */
#include "Platform/UI/DriverTextDragDrop.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/TextView.hpp"

namespace ui::testing {

// A nil drop passes straight through, so callers can hand over the system's answer unchecked.
TextDropPtr TextDragDropDriver::settle(TextDropPtr drop) {
    if (!drop) return drop;
    // The limit is the load time-out plus one, so that the time-out itself can settle a drop whose
    // item never answers before this wait gives up.
    ns::RunLoop::main().runUntil([drop] { return drop->isSettled(); }, TextDragDropSystem::cItemLoadTimeout + 1);
    driver_.runUntilIdle();
    return drop;
}

TextDropPtr TextDragDropDriver::dragText(const std::shared_ptr<TextView>& from, ns::Range range,
                                         const std::shared_ptr<TextView>& to, const Point& point) {
    auto drag = TextDragDropSystem::beginDrag(from, range);
    if (!drag) return nullptr;
    // Work scheduled by the lift runs before the drop session is made from the drag.
    driver_.runUntilIdle();
    return settle(TextDragDropSystem::dropAtPoint(to, point, TextDragDropSystem::dropSessionForDrag(drag)));
}

TextDropPtr TextDragDropDriver::dropItems(const std::shared_ptr<TextView>& to, const Point& point,
                                          const std::vector<DragItemPtr>& items) {
    return settle(TextDragDropSystem::dropAtPoint(to, point, TextDragDropSystem::dropSessionWithItems(items)));
}

TextDropPtr TextDragDropDriver::pasteItems(const std::shared_ptr<TextView>& to, const std::vector<ns::AttributedString>& items) {
    return settle(TextDragDropSystem::pasteItems(to, items));
}

DragItemPtr TextDragDropDriver::plainItem(const ns::String& text) {
    auto provider = std::make_shared<ItemProvider>();
    provider->registerObject(text);
    return std::make_shared<DragItem>(provider);
}

// Registers the same text twice, styled first and then as a plain string, so the provider offers
// both forms.
DragItemPtr TextDragDropDriver::styledItem(const ns::AttributedString& text) {
    auto provider = std::make_shared<ItemProvider>();
    provider->registerObject(text);
    provider->registerObject(text.string());
    return std::make_shared<DragItem>(provider);
}

// The loader answers as soon as it is called, with no value and an error, so no time has to pass
// for the failure.
DragItemPtr TextDragDropDriver::failingItem() {
    auto provider = std::make_shared<ItemProvider>();
    provider->registerLoader(ItemProviderObjectClass::String, [](ItemProviderCompletion done) {
        done(std::nullopt, ns::Error::errorWithDomain_code_message(ItemProviderErrorDomain, ItemProviderLoadFailedError,
                                                                   u"The item could not be read."));
    });
    return std::make_shared<DragItem>(provider);
}

// The loader discards its completion, so the load can end only by the time-out that settle waits
// out.
DragItemPtr TextDragDropDriver::silentItem() {
    auto provider = std::make_shared<ItemProvider>();
    provider->registerLoader(ItemProviderObjectClass::String, [](ItemProviderCompletion) {});
    return std::make_shared<DragItem>(provider);
}

// A caret at x 10, y 0 that is 2 wide and 20 high gives the point (11, 10).
Point TextDragDropDriver::pointForPosition(TextView& view, ns::Integer position) {
    Rect caret = view.caretRectForPosition(std::make_shared<TextPosition>(position));
    return RectCenter(caret);
}

}  // namespace ui::testing
