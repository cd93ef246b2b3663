// What a drop asks of the subsystems above the editor: the accessory bar
// closes the keyboard while text is dragged or dropped, the root screen
// stops page swiping while a drop hovers over the editor, and the text page
// opens the keyboard again afterwards. Until they register theirs, the base
// class lets the view itself resign and become first responder.
//
// Example (at start):
//   VLNTextDropServicesRegistry::setShared(std::make_shared<VLNTextPageDropServices>());
#pragma once

#include <memory>

class VLNTextView;

class VLNTextDropServices {
public:
    virtual ~VLNTextDropServices() = default;
    // VLNAccessoryViewController::closeKeyboard
    virtual void closeKeyboard(VLNTextView& view);
    // VLNRootViewController::disablePageViewController / enablePageViewController
    virtual void disablePageViewController() {}
    virtual void enablePageViewController() {}
    // The current text page's beginEditing when its text view is `view`.
    virtual void beginEditingOfPageWithTextView(VLNTextView& view);
};

namespace VLNTextDropServicesRegistry {
// Never null: the registered implementation or the base class.
VLNTextDropServices& shared();
// Null restores the base class.
void setShared(std::shared_ptr<VLNTextDropServices> services);
}  // namespace VLNTextDropServicesRegistry
