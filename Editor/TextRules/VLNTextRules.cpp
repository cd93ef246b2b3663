// Base and headline fonts, spacing, tab stops, the editor paragraph style and
// the list paragraph style.
#include "Editor/TextRules/VLNTextRules.hpp"

#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/TextTab.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

namespace {

const ns::String kRulesDefaultFontFace = u"HelveticaNeue";
constexpr double kDefaultBodyFontPointSize = 17.0;

// Kept inside the function so that it is built on first use, whichever source file sets or reads
// it first. An empty function means nobody has handed in a size, and 17 applies.
std::function<double()>& bodySizeProvider() {
    static std::function<double()> provider;
    return provider;
}

}  // namespace

void VLNTextRules::setPreferredBodyFontPointSizeProvider(std::function<double()> provider) {
    bodySizeProvider() = std::move(provider);
}

double VLNTextRules::preferredBodyFontPointSize() {
    const auto& provider = bodySizeProvider();
    return provider ? provider() : kDefaultBodyFontPointSize;
}

ui::FontPtr VLNTextRules::getUserSettingsBaseFont() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    ns::Integer size = defaults->integerForKey(VLN_Settings_FontSize);
    if (size == 0) {
        // The cast cuts off the fraction after the 1 is added: a body of 22.9 gives 23.9 and so
        // 23, while 6.5 gives 7 and is raised to 8 below. A size the user chose skips both steps,
        // the minimum included.
        size = static_cast<ns::Integer>(preferredBodyFontPointSize() + 1);
        if (size < cMinimumAutomaticFontSize) size = cMinimumAutomaticFontSize;
    }
    auto face = defaults->stringForKey(VLN_Settings_FontFace);
    // The default face is written back as well as used, so later reads find a stored value and
    // don't come through here again.
    if (!face) {
        ns::Log(u"!!! VLN_Settings_FontFace was nil. Why does this happen?");
        defaults->setObject_forKey(kRulesDefaultFontFace, VLN_Settings_FontFace);
        defaults->synchronize();
        face = kRulesDefaultFontFace;
    }
    return ui::Font::fontWithName_size(*face, static_cast<double>(size));
}

double VLNTextRules::getUserSettingsLineSpacing() {
    // The setting is a factor, not points, so the spacing grows with the font: 0.5 at 20 pt gives
    // 10 pt.
    return getUserSettingsBaseFont()->pointSize() * ns::UserDefaults::standardUserDefaults()->floatForKey(VLN_Settings_LineSpacing);
}

double VLNTextRules::getUserSettingsParagraphSpacing() {
    return getUserSettingsBaseFont()->pointSize() *
           ns::UserDefaults::standardUserDefaults()->floatForKey(VLN_Settings_ParagraphSpacing);
}

void VLNTextRules::addDefaultTabsToParagraphStyle(ui::MutableParagraphStyle& style) {
    std::vector<ui::TextTabPtr> tabs;
    // Counting from 1 puts the first stop at 38 rather than at the margin, and the last at 54 * 38
    // = 2052.
    for (int i = 1; i <= cTabCount; ++i)
        tabs.push_back(std::make_shared<ui::TextTab>(ui::TextAlignmentLeft, i * cTabInterval));
    style.setTabStops(tabs);
    // Past the last explicit stop, tabs go on at the same interval.
    style.setDefaultTabInterval(cTabInterval);
}

ui::FontPtr VLNTextRules::getHeadlineFont_withBaseFont(ns::Integer level, const ui::FontPtr& baseFont) {
    const double size = baseFont->pointSize();
    switch (level) {
    // For an 18 pt base the levels come out at 24, 22 and 20 pt. Level 3 takes only the size from
    // the base font, not its face.
    case 1: return UIFont_NYXAdditions::getBoldFont(*baseFont->fontWithSize(size + 6));
    case 2: return UIFont_NYXAdditions::getBoldFont(*baseFont->fontWithSize(size + 4));
    case 3: return ui::Font::fontWithName_size(u"Copperplate", size + 2);
    default: return baseFont;
    }
}

ui::ParagraphStylePtr VLNTextRules::defaultParagraphStyle() {
    // Starts from the platform's style, because once installed this function is itself what
    // ParagraphStyle::defaultParagraphStyle() asks; starting from that one would lead back here.
    auto style = std::make_shared<ui::MutableParagraphStyle>(*ui::ParagraphStyle::platformDefaultParagraphStyle());
    style->setParagraphSpacing(getUserSettingsParagraphSpacing());
    style->setLineSpacing(getUserSettingsLineSpacing());
    addDefaultTabsToParagraphStyle(*style);
    return style;
}

// Hands over the function, not a finished style, so settings changed after the installation still
// show in the next default style asked for.
void VLNTextRules::installDefaultParagraphStyle() { ui::ParagraphStyle::setDefaultParagraphStyleProvider(&defaultParagraphStyle); }

ns::Dictionary VLNTextRules::getParagraphListStyle() {
    ns::Dictionary attributes = NSAttributedString_NYXAdditions::getParagraphListStyle();
    // Works on a mutable copy and changes just the paragraph spacing; the other values, such as
    // the head indent, stay as the toolkit set them.
    auto style = std::make_shared<ui::MutableParagraphStyle>(
        *NSAttributedString_NYXAdditions::paragraphStyleAttribute(attributes));
    style->setParagraphSpacing(0);
    attributes[ns::ParagraphStyleAttributeName] = std::static_pointer_cast<const ui::ParagraphStyle>(style);
    return attributes;
}
