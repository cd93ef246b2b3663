// Edit batches of the text storage and their processing.
#include "Platform/Text/TextStorage.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Text/LayoutManager.hpp"

#include <algorithm>

namespace ui {

namespace {

// Where an offset of the text before an edit lies after it: offsets before
// the replaced range stay, offsets after it move by the change of length,
// offsets inside it snap to the matching end of the new characters.
ns::Integer mapOffset(ns::Integer offset, ns::Range replacedOld, ns::Range replacement, bool isEnd) {
    if (offset < replacedOld.location || (offset == replacedOld.location && !isEnd)) return offset;
    if (offset >= replacedOld.max()) return offset + replacement.length - replacedOld.length;
    return isEnd ? replacement.max() : replacement.location;
}

}  // namespace

void TextStorage::addLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager) {
    if (!layoutManager || std::find(layoutManagers_.begin(), layoutManagers_.end(), layoutManager) != layoutManagers_.end()) return;
    if (auto previous = layoutManager->textStorage()) previous->removeLayoutManager(layoutManager);
    layoutManagers_.push_back(layoutManager);
    layoutManager->setTextStorage(std::static_pointer_cast<TextStorage>(weak_from_this().lock()));
}

void TextStorage::removeLayoutManager(const std::shared_ptr<LayoutManager>& layoutManager) {
    auto it = std::find(layoutManagers_.begin(), layoutManagers_.end(), layoutManager);
    if (it == layoutManagers_.end()) return;
    layoutManagers_.erase(it);
    layoutManager->setTextStorage(nullptr);
}

void TextStorage::edited_range_changeInLength(ns::UInteger editedMask, ns::Range range, ns::Integer delta) {
    if (editedMask_ == 0) {
        editedRange_ = range;
        changeInLength_ = delta;
    } else {
        // The earlier edited range is in the text before this edit; carry it
        // over into the current text, then join the new range.
        const ns::Range replacedOld = ns::MakeRange(range.location, range.length - delta);
        const ns::Integer start = mapOffset(editedRange_.location, replacedOld, range, false);
        const ns::Integer end = std::max(start, mapOffset(editedRange_.max(), replacedOld, range, true));
        editedRange_ = ns::UnionRange(ns::MakeRange(start, end - start), range);
        changeInLength_ += delta;
    }
    editedMask_ |= editedMask;
    if (editingLevel() == 0 && !processing_) processEditing();
}

void TextStorage::endEditing() {
    MutableAttributedString::endEditing();
    if (editingLevel() == 0 && editedMask_ != 0 && !processing_) processEditing();
}

void TextStorage::processEditing() {
    if (editedMask_ == 0 || processing_) return;
    // A storage may be filled on any thread until it drives a layout.
    if (!layoutManagers_.empty()) NS_ASSERT_MAIN_THREAD();
    processing_ = true;
    if (auto delegate = delegate_.lock()) {
        delegate->textStorage_willProcessEditing_range_changeInLength(*this, editedMask_, editedRange_, changeInLength_);
        delegate->textStorage_didProcessEditing_range_changeInLength(*this, editedMask_, editedRange_, changeInLength_);
    }
    const auto mask = editedMask_;
    const auto range = editedRange_;
    const auto delta = changeInLength_;
    editedMask_ = 0;
    editedRange_ = ns::Range::none();
    changeInLength_ = 0;
    processing_ = false;
    // A copy: a layout manager may leave the storage while it is told.
    const auto managers = layoutManagers_;
    for (const auto& manager : managers) {
        manager->processEditingForTextStorage_edited_range_changeInLength_invalidatedRange(*this, mask, range, delta, range);
    }
}

}  // namespace ui
