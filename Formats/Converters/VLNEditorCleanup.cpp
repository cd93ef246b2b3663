// The clean-up of styled text from elsewhere into the editor's styles.
#include "Formats/Converters/VLNEditorStyles.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <map>
#include <vector>

namespace VLNEditorStyles {

namespace {

// Handed to the marker match as its precision; a background for which the match gives no colour is
// dropped from the cleaned text.
constexpr double cMarkerPrecision = 0.125;
// Points taken off a superscript or subscript run after its size was mapped, so a run mapped to 18
// ends at 11; the caller keeps the result at 1 or more.
constexpr double cScriptSizeStep = 7;

// A run without a font counts as size 0, which gives such runs an entry of their own in the size
// count.
double sizeOf(const ns::Dictionary& attributes) {
    auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<ui::Font>();
    return font ? font->pointSize() : 0;
}

}  // namespace

// Works in two passes and a round trip: the first pass finds the body size by counting characters
// per font size, the second gives each run editor attributes, and the result is then written as
// markup and read back.
ns::MutableAttributedStringPtr cleanupAttributedStringForZV(const ns::AttributedString& text) {
    const ui::FontPtr base = getUserSettingsBaseFont();
    const ns::Range whole{0, text.length()};
    std::map<double, ns::Integer> countBySize;
    text.enumerateAttributesInRange_options_usingBlock(whole, ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired,
                                                       [&](const ns::Dictionary& attributes, ns::Range range, bool&) {
                                                           countBySize[sizeOf(attributes)] += range.length;
                                                       });
    double body = 0;
    ns::Integer most = -1;
    // The map runs from small to large and only a strictly higher count wins, so on a tie the
    // smaller size is the body: 50 characters at 12 and 50 at 18 give 12.
    for (const auto& [size, count] : countBySize)
        if (count > most) most = count, body = size;
    std::vector<double> larger;
    for (const auto& [size, count] : countBySize)
        if (size > body) larger.push_back(size);
    const ns::Integer levels = std::min<ns::Integer>(static_cast<ns::Integer>(larger.size()), 3);

    // Marker colours: the three highlight colours of the table (entry 0 is no marker).
    const auto& table = NYXHighlightColorTable();
    const std::vector<ui::ColorPtr> markers(table.begin() + 1, table.end());
    const auto paragraph = VLNTextView::defaultParagraphStyle();

    // Changes go into a copy, so the enumeration of the source never meets runs that were already
    // rewritten.
    ns::MutableAttributedString cleaned(text);
    text.enumerateAttributesInRange_options_usingBlock(
        whole, ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired,
        [&](const ns::Dictionary& attributes, ns::Range range, bool&) {
            // Starts empty, so whatever is not copied below, such as a text colour, is gone from
            // the run.
            ns::Dictionary kept;
            auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<ui::Font>();
            const double size = font ? font->pointSize() : 0;
            ui::FontPtr newFont;
            if (font && size <= body) {
                newFont = UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(*font, base->familyName(), base->pointSize());
            } else if (font) {
                const auto position = std::find(larger.begin(), larger.end(), size) - larger.begin() + 1;
                // The largest size gets level 1. With body 12 and larger sizes 14, 18 and 24,
                // levels is 3 and they become 3, 2 and 1; a lone larger size becomes level 1.
                // Beyond three sizes the lower bound holds the rest at 1.
                const ns::Integer level = std::max<ns::Integer>(1, levels + 1 - static_cast<ns::Integer>(position));
                auto heading = VLNTextView::getHeadlineFont_withBaseFont(level, base);
                newFont = UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(*font, heading->familyName(), heading->pointSize());
            }
            const ns::Id script = attributes.objectForKey(ns::SuperscriptAttributeName);
            if (script.isNumber() && script.integerValue() != 0) {
                kept.setObject_forKey(script, ns::SuperscriptAttributeName);
                if (newFont) newFont = newFont->fontWithSize(std::max(1.0, newFont->pointSize() - cScriptSizeStep));
            }
            if (newFont) kept.setObject_forKey(ns::Id(newFont), ns::FontAttributeName);
            if (paragraph) kept.setObject_forKey(ns::Id(paragraph->mutableCopy()), ns::ParagraphStyleAttributeName);
            if (auto background = attributes.objectForKey(ns::BackgroundColorAttributeName).objectAs<ui::Color>())
                if (auto marker = UIColor_NYXAdditions::getClosestColorFrom_withPrecision(*background, markers, cMarkerPrecision))
                    kept.setObject_forKey(ns::Id(marker), ns::BackgroundColorAttributeName);
            for (const ns::String* name : {&ns::StrikethroughStyleAttributeName, &ns::UnderlineStyleAttributeName})
                if (auto value = attributes.objectForKey(*name)) kept.setObject_forKey(value, *name);
            cleaned.setAttributes_range(kept, range);
        });

    // Going through the markup limits the result to what the markup can express; the base font is
    // the starting attribute when it is read back.
    const ns::String markup = NSAttributedString_NYXAdditions::styledTextToZVMarkdown(cleaned, *base);
    const ns::String untagged = NSString_NYXAdditions::removeZVMarkdownTag(markup).value_or(markup);
    return std::make_shared<ns::MutableAttributedString>(
        NSString_NYXAdditions::markdownToStyledTextWithAttributes(untagged, {{ns::FontAttributeName, ns::Id(base)}}));
}

}  // namespace VLNEditorStyles
