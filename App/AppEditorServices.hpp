// The app shell's answers to the editor inside an app run: the theme's text
// colour, the system text size behind automatic font sizes, and the main
// screen that takes the editor's Command key commands.
#pragma once

#include "Shell/Themes/VLNThemeEditorServices.hpp"

namespace velmora {

class AppEditorServices final : public VLNThemeEditorServices {
public:
    double preferredBodyFontPointSize() const override;
    // Yes once the delegate holds its root screen.
    bool hasRootViewController() const override;
    ui::KeyCommandPtr keyCommandWithInput_modifierFlags_action_discoverabilityTitle(const ns::String& input, ui::KeyModifierFlags flags,
                                                                                   const ns::String& action,
                                                                                   const ns::String& title) override;
};

}  // namespace velmora
