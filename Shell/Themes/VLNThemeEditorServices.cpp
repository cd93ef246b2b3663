// The editor's text colour from the current theme.
#include "Shell/Themes/VLNThemeEditorServices.hpp"

#include "Shell/Themes/VLNThemeManager.hpp"

ui::ColorPtr VLNThemeEditorServices::pTextViewTextColor() const {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    return theme ? theme->pTextViewTextColor() : nullptr;
}
