// The clean-up that brings styled text from elsewhere into the editor's
// styles, and the colour table of the editor's RTF.
#include "Editor/TextRules/VLNTextRules.hpp"

#include "Platform/Text/Color.hpp"
#include "Platform/Text/RTFWriter.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// How close a background must be to a marker colour to become that marker.
constexpr double kMarkerPrecision = 0.125;

// The attributes foreign text keeps; every other one is dropped.
const std::vector<ns::String>& keptAttributes() {
    static const std::vector<ns::String> kept = {ns::FontAttributeName,          ns::ParagraphStyleAttributeName,
                                                 ns::StrikethroughStyleAttributeName, ns::UnderlineStyleAttributeName,
                                                 ns::BackgroundColorAttributeName, ns::SuperscriptAttributeName};
    return kept;
}

// The heading level of a size above the body: the three sizes nearest the
// body are levels 3, 2 and 1 (fewer sizes count from level 1 downwards), all
// larger ones level 1.
ns::Integer headingLevel(const std::vector<double>& sizesAboveBody, double size) {
    const auto position = std::find(sizesAboveBody.begin(), sizesAboveBody.end(), size) - sizesAboveBody.begin() + 1;
    const auto levels = std::min<ns::Integer>(static_cast<ns::Integer>(sizesAboveBody.size()), 3);
    return std::max<ns::Integer>(1, levels + 1 - position);
}

// The text in the editor's fonts, paragraph style and markers, and without
// the attributes it does not keep; a text given as an rvalue gives its
// characters over.
template <typename Text> ns::AttributedString cleanedStyles(Text&& text, const ui::FontPtr& base) {
    const ns::Range whole{0, text.length()};

    // The body size is the one most characters have; a run without a font counts at 0.
    std::map<double, ns::Integer> countBySize;
    text.enumerateAttributesInRange_options_usingBlock(
        whole, ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired,
        [&](const ns::Dictionary& attributes, ns::Range range, bool&) {
            const auto font = NSAttributedString_NYXAdditions::fontAttribute(attributes);
            countBySize[font ? font->pointSize() : 0.0] += range.length;
        });
    double bodySize = 0;
    ns::Integer most = -1;
    for (const auto& [size, count] : countBySize)
        if (count > most) most = count, bodySize = size;
    std::vector<double> sizesAboveBody;
    for (const auto& [size, count] : countBySize)
        if (size > bodySize) sizesAboveBody.push_back(size);

    const auto& markers = NYXHighlightColorTable();
    const std::vector<ui::ColorPtr> markerColors(markers.begin() + 1, markers.end());
    // One paragraph style for the whole text; each distinct style of the
    // text is cleaned once, and its runs share the result.
    const ns::Id paragraphStyle =
        std::static_pointer_cast<const ui::ParagraphStyle>(ui::ParagraphStyle::defaultParagraphStyle()->mutableCopy());
    return std::forward<Text>(text).attributedStringByTransformingAttributes([&](const ns::Dictionary& attributes) {
        ns::Dictionary cleaned;
        for (const auto& key : keptAttributes()) {
            const ns::Id value = attributes.objectForKey(key);
            if (!value.isNil()) cleaned[key] = value;
        }
        if (auto font = NSAttributedString_NYXAdditions::fontAttribute(attributes)) {
            ui::FontPtr target = base;
            if (font->pointSize() > bodySize)
                target = VLNTextRules::getHeadlineFont_withBaseFont(headingLevel(sizesAboveBody, font->pointSize()), base);
            ui::FontPtr converted =
                UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(*font, target->familyName(), target->pointSize());
            if (!converted) converted = target;
            if (attributes.objectForKey(ns::SuperscriptAttributeName).integerValue() != 0)
                converted = NSAttributedString_NYXAdditions::scriptFontForFont(*converted);
            cleaned[ns::FontAttributeName] = converted;
        }
        cleaned[ns::ParagraphStyleAttributeName] = paragraphStyle;
        cleaned.removeObjectForKey(ns::BackgroundColorAttributeName);
        if (auto background = attributes.objectForKey(ns::BackgroundColorAttributeName).objectAs<const ui::Color>()) {
            if (auto marker = UIColor_NYXAdditions::getClosestColorFrom_withPrecision(*background, markerColors, kMarkerPrecision))
                cleaned[ns::BackgroundColorAttributeName] = marker;
        }
        return cleaned;
    });
}

// The markup of the cleaned text; the cleaned text itself is a temporary.
template <typename Text> ns::String cleanedMarkup(Text&& text, const ui::FontPtr& base) {
    return NSAttributedString_NYXAdditions::styledTextToZVMarkdown(cleanedStyles(std::forward<Text>(text), base), *base);
}

// The writer's markup read back, its marker cut off in place: the markup is
// held once while it is read, and goes before the result is returned.
ns::MutableAttributedString readBackCleanedMarkup(ns::String markup, const ui::FontPtr& base) {
    ns::MutableString body(std::move(markup));
    NSString_NYXAdditions::removeZVMarkdownTagInPlace(body);
    return NSString_NYXAdditions::markdownToStyledTextWithAttributes(body, {{ns::FontAttributeName, base}});
}

}  // namespace

const ui::RTFColorTable& VLNTextRules::rtfColorTable() {
    // Black first ... silver: other apps read the markers as the standard
    // highlight colours of this table, yellow 7, green 4 and blue as cyan 3;
    // a run that leaves a marker goes back to white 8. The writer numbers
    // its references into this table, so they need no rewriting afterwards.
    static const ui::RTFColorTable table = {
        {{0, 0, 0},
         {0, 0, 255},
         {0, 255, 255},
         {0, 255, 0},
         {255, 0, 255},
         {255, 0, 0},
         {255, 255, 0},
         {255, 255, 255},
         {0, 0, 128},
         {0, 128, 128},
         {0, 128, 0},
         {128, 0, 128},
         {128, 0, 0},
         {128, 128, 0},
         {128, 128, 128},
         {192, 192, 192}},
        {7, 4, 3},
        8,
    };
    return table;
}

// Through the markup and back: only what the markup can say survives, and
// bullet lines become list paragraphs again.
ns::MutableAttributedString VLNTextRules::cleanupAttributedStringForZV(const ns::AttributedString& text) {
    const ui::FontPtr base = getUserSettingsBaseFont();
    return readBackCleanedMarkup(cleanedMarkup(text, base), base);
}

ns::MutableAttributedString VLNTextRules::cleanupAttributedStringForZV(ns::AttributedStringPtr text) {
    const ui::FontPtr base = getUserSettingsBaseFont();
    ns::String markup = text.use_count() == 1 ? cleanedMarkup(std::move(*text), base) : cleanedMarkup(std::as_const(*text), base);
    text.reset();
    return readBackCleanedMarkup(std::move(markup), base);
}
