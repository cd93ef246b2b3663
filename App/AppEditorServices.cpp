// The editor's services answered by the app's root screen and the system text size.
#include "App/AppEditorServices.hpp"

#include "Platform/UI/TextSize.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

namespace velmora {

// Answers the editor's questions through static functions of the system text size and the root
// screen's class, keeping no state of its own.
double AppEditorServices::preferredBodyFontPointSize() const { return ui::TextSize::preferredBodyFontPointSize(); }

// Looked up on each call rather than remembered, so the answer follows the shared controller as it
// is now.
bool AppEditorServices::hasRootViewController() const { return VLNRootViewController::sharedController() != nullptr; }

ui::KeyCommandPtr AppEditorServices::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(const ns::String& input,
                                                                                                  ui::KeyModifierFlags flags,
                                                                                                  const ns::String& action,
                                                                                                  const ns::String& title) {
    // Called on the class, so this needs no controller in hand and makes no null check first.
    return VLNRootViewController::keyCommandWithInput_modifierFlags_action_discoverabilityTitle(input, flags, action, title);
}

}  // namespace velmora
