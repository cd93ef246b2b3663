// The editor's text rules the converters build styled text with: the user's
// settings font (or the host's stand-in for it), the heading fonts and the
// list paragraph style.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Text/Font.hpp"

namespace VLNEditorStyles {

// The face of "VLN_Settings_FontFace" at the size of "VLN_Settings_FontSize",
// or the font a command-line run converts with in its place.
ui::FontPtr getUserSettingsBaseFont();
// Stands in for the settings font in this process without touching the
// stored settings (nil: the settings again). For the command-line host.
void setSettingsFontOverride(const ui::FontPtr& font);
// Level 1 and 2: the base family in bold 6 and 4 points larger; level 3
// "Copperplate" 2 points larger; any other level: the base font.
ui::FontPtr getHeadlineFont_withBaseFont(ns::Integer level, const ui::FontPtr& baseFont);
// The attributes of the list paragraph style (first-line head indent 3, head
// indent 38), with paragraph spacing 0.
ns::Dictionary getParagraphListStyle();

}  // namespace VLNEditorStyles
