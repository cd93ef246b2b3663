// The app shell's answers to the editor: the current theme's text colour.
// The start registers it with VLNEditorServices::setAppShell; the other
// answers stay those of the base until the shell gives its own.
#pragma once

#include "Editor/TextView/VLNEditorServices.hpp"

class VLNThemeEditorServices : public VLNAppShellServices {
public:
    // Nil before the first theme and under a theme that sets none.
    ui::ColorPtr pTextViewTextColor() const override;
};
