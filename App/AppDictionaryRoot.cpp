// The current text view of the root screen, for lookups.
#include "App/AppDictionaryRoot.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

namespace velmora {

std::optional<VLNTextViewSnapshot> AppDictionaryRoot::getCurrentTextView() const {
    auto root = root_.lock();
    auto page = root ? root->pCurrentTextDocumentViewController() : nullptr;
    auto view = page ? page->pTextView : nullptr;
    if (!view) return std::nullopt;
    return VLNTextViewSnapshot{view->text(), view->selectedRange()};
}

}  // namespace velmora
