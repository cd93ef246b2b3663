// The editor's text rules, without the editor: the base font from the
// settings, heading fonts, spacing and tab stops, the editor paragraph style,
// the list paragraph style and the line prefixes a return repeats, and the
// clean-up that brings foreign styled text into these styles. The text view,
// the converters and the command-line host all build styled text with them.
//
// Example:
//   auto base = VLNTextRules::getUserSettingsBaseFont();
//   auto title = VLNTextRules::getHeadlineFont_withBaseFont(1, base);   // bold, 6 pt larger
//   auto clean = VLNTextRules::cleanupAttributedStringForZV(pasted);
#pragma once

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Id.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <functional>

namespace ui {
struct RTFColorTable;
}

class VLNTextRules {
public:
    // Tab stops every cTabInterval points, cTabCount of them.
    static constexpr double cTabInterval = 38.0;
    static constexpr int cTabCount = 54;
    // Smallest automatic base font size.
    static constexpr ns::Integer cMinimumAutomaticFontSize = 8;
    // The bullet of a new list item.
    static inline const ns::String cListBullet = u"\u2022\t";
    // A line's prefix: tabs or spaces around dashes, bullets, check boxes,
    // heading marks and sentence marks; or indentation alone. The check
    // boxes are two units each (with U+FE0F).
    static inline const ns::String cPrefixPattern =
        u"[\t ]*[-\u2043\u2013:!?.#\u25E6\u2022\u2611\uFE0F\u25FB\uFE0F]+[\t ]*|[\t ]*";

    // The face of VLN_Settings_FontFace at the size of VLN_Settings_FontSize;
    // size 0 is automatic: the preferred body size + 1, at least 8. A missing
    // face is repaired to "HelveticaNeue" in the settings.
    static ui::FontPtr getUserSettingsBaseFont();
    // Base font size times the factor of VLN_Settings_LineSpacing or
    // VLN_Settings_ParagraphSpacing.
    static double getUserSettingsLineSpacing();
    static double getUserSettingsParagraphSpacing();
    static void addDefaultTabsToParagraphStyle(ui::MutableParagraphStyle& style);
    // Level 1 and 2: the base font bold, 6 and 4 points larger; level 3
    // "Copperplate" 2 points larger; any other level: the base font.
    static ui::FontPtr getHeadlineFont_withBaseFont(ns::Integer level, const ui::FontPtr& baseFont);
    // The editor's paragraph style, built afresh from the settings.
    static ui::ParagraphStylePtr defaultParagraphStyle();
    // Makes the editor's paragraph style the app's default.
    static void installDefaultParagraphStyle();
    // The list paragraph style with no spacing between paragraphs.
    static ns::Dictionary getParagraphListStyle();

    // Foreign styled text in the editor's styles: body text in the user's
    // base font, larger sizes as headings, markers snapped, the rest dropped.
    static ns::MutableAttributedString cleanupAttributedStringForZV(const ns::AttributedString& text);
    // The same for a text handed over: held by nothing else, its characters
    // become the cleaned text's instead of being copied, and the rest goes
    // as soon as its markup is made, so an import's read text is not held
    // while the markup is read back.
    static ns::MutableAttributedString cleanupAttributedStringForZV(ns::AttributedStringPtr text);
    // The colour table every RTF of the editor carries (entries 1 to 16).
    static const ui::RTFColorTable& rtfColorTable();

    // The system's preferred body text size (17 at the default content size
    // category) comes from the layer that knows the screen: the editor hands
    // in the app shell's answer. Nil goes back to 17.
    static void setPreferredBodyFontPointSizeProvider(std::function<double()> provider);
    static double preferredBodyFontPointSize();
};
