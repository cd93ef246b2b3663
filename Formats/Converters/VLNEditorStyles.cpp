// The editor's styles as the converters use them.
#include "Formats/Converters/VLNEditorStyles.hpp"

#include "Editor/TextRules/VLNTextRules.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

namespace VLNEditorStyles {

namespace {
ui::FontPtr& settingsFontOverride() {
    static ui::FontPtr font;
    return font;
}
}  // namespace

void setSettingsFontOverride(const ui::FontPtr& font) { settingsFontOverride() = font; }

ui::FontPtr getUserSettingsBaseFont() {
    if (auto font = settingsFontOverride()) return font;
    // A face the font catalog lacks still gives text a font to build on.
    if (auto font = VLNTextRules::getUserSettingsBaseFont()) return font;
    return ui::Font::systemFontOfSize(18);
}

ui::FontPtr getHeadlineFont_withBaseFont(ns::Integer level, const ui::FontPtr& baseFont) {
    return VLNTextRules::getHeadlineFont_withBaseFont(level, baseFont);
}

ns::Dictionary getParagraphListStyle() {
    auto attributes = NSAttributedString_NYXAdditions::getParagraphListStyle();
    auto style = NSAttributedString_NYXAdditions::paragraphStyleAttribute(attributes);
    if (!style) return attributes;
    auto listStyle = style->mutableCopy();
    listStyle->setParagraphSpacing(0);
    return {{ns::ParagraphStyleAttributeName, ns::Id(listStyle)}};
}

}  // namespace VLNEditorStyles
