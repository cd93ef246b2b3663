// The normaliser of chapter text: every chapter in the base font, up to three
// heading levels told apart by size, the three highlight colours and no other
// styling. Chapters carry marker headings of all three sizes while they pass
// through here, so the heading sizes can be told from the body size.
#include "Formats/EPUB/VLNEpub.hpp"

#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <map>

namespace {

// Passed to getClosestColorFrom_withPrecision as its tolerance. A background that gets no match is
// dropped.
constexpr double cHighlightPrecision = 0.125;
constexpr double cScriptSizeReduction = 7;
// The size the HTML import gives text without one.
constexpr double cImportDefaultSize = 12;

const std::vector<ui::ColorPtr>& highlightColors() {
    static const std::vector<ui::ColorPtr> colors = {
        ui::Color::colorWithRed_green_blue_alpha(0.91, 0.941, 0.075, 0.75),
        ui::Color::colorWithRed_green_blue_alpha(0.075, 0.941, 0.075, 0.75),
        ui::Color::colorWithRed_green_blue_alpha(0.075, 0.91, 0.941, 0.75),
    };
    return colors;
}

ns::String sizesText(const std::vector<double>& sizes) {
    ns::MutableString text;
    for (double size : sizes) text.appendString(ns::stringWithFormat(u"%g ", size));
    return text;
}

// levels starts with the body size, followed by up to three of the largest sizes in ascending
// order. The body size can occur twice, when it is itself one of those. freeLevels is 4 minus the
// length of levels, so it runs from 0 to 3.
struct SizePlan {
    double body = cImportDefaultSize;   // S
    std::vector<double> levels;         // D, with S in front
    int freeLevels = 0;                 // U
};

// Worked example: with 5000 characters at 12 points and 4 each at 18, 22 and 28, the three largest
// are 18, 22, 28. The body is 12, levels becomes 12, 18, 22, 28 and freeLevels is 0.
SizePlan planSizes(const std::map<double, ns::Integer>& countBySize) {
    std::vector<std::pair<double, ns::Integer>> counted(countBySize.begin(), countBySize.end());
    // The map yields sizes in ascending order and the sort is stable, so of two sizes with equal
    // counts the smaller comes first.
    std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<double> byCount;  // C
    for (const auto& entry : counted) byCount.push_back(entry.first);
    std::vector<double> largest;  // D
    // Ascending map order means that erasing from the front leaves the largest sizes.
    for (const auto& entry : countBySize) largest.push_back(entry.first);
    while (largest.size() > 3) largest.erase(largest.begin());

    SizePlan plan;
    auto inLargest = [&](double size) { return std::find(largest.begin(), largest.end(), size) != largest.end(); };
    if (!byCount.empty()) plan.body = byCount.front();
    // The most used size may be one of the three largest. The body is then the most used size
    // outside them or, when there is none, the least used size of all. With 900 characters at 12
    // and 40 at 18, the body becomes 18 and both sizes end up in the base font.
    if (inLargest(plan.body) && byCount.size() > 1) {
        auto other = std::find_if(byCount.begin() + 1, byCount.end(), [&](double size) { return !inLargest(size); });
        plan.body = other != byCount.end() ? *other : byCount.back();
    }
    largest.insert(largest.begin(), plan.body);
    plan.levels = largest;
    plan.freeLevels = 4 - static_cast<int>(largest.size());
    ns::Log(u"cleanupAttributedStringForEPUB: sizes by count %@ largest %@ body %g at 0 free levels %d",
            sizesText(byCount), sizesText(largest), plan.body, plan.freeLevels);
    return plan;
}

// 4 - freeLevels is the length of levels, so the level is the distance from its end: in 12, 18,
// 22, 28 the size 28 gives 1, 22 gives 2 and 18 gives 3. The caller passes only sizes above the
// body, so the body's own slot is not asked for.
ns::Integer headingLevel(const SizePlan& plan, double size) {
    const auto found = std::find(plan.levels.begin(), plan.levels.end(), size);
    if (found == plan.levels.end()) return 1;
    const int position = static_cast<int>(found - plan.levels.begin());
    return position + plan.freeLevels < 4 ? 4 - plan.freeLevels - position : 1;
}

}  // namespace

ns::MutableAttributedString VLNEpub::cleanupAttributedStringForEPUB(ns::MutableAttributedString copy) {
    const ui::FontPtr base = VLNEditorStyles::getUserSettingsBaseFont();
    // Stays valid through both passes, because they read or replace attributes and leave the
    // characters alone.
    const ns::Range whole{0, copy.length()};

    std::map<double, ns::Integer> countBySize;
    // Runs may arrive in several pieces under this option; the lengths are summed per size, so the
    // split does not matter.
    copy.enumerateAttributesInRange_options_usingBlock(whole, ns::AttributedStringEnumerationLongestEffectiveRangeNotRequired,
                                                       [&](const ns::Dictionary& attributes, ns::Range range, bool&) {
                                                           const auto font = NSAttributedString_NYXAdditions::fontAttribute(attributes);
                                                           // Text without a font is counted at the same default
                                                           // size that the second pass gives it; the two must
                                                           // agree for the size lookup to work.
                                                           countBySize[font ? font->pointSize() : cImportDefaultSize] += range.length;
                                                       });
    // Has to come before the transform, which overwrites the fonts the plan is based on.
    const SizePlan plan = planSizes(countBySize);

    // Copied over unchanged. Since cleaned starts empty, an attribute that is neither listed here
    // nor set below is lost.
    static const ns::String kept[] = {ns::StrikethroughStyleAttributeName, ns::UnderlineStyleAttributeName,
                                      ns::SuperscriptAttributeName};
    // Each distinct style is cleaned once; its runs share the result.
    const ns::Id paragraphStyle = ui::ParagraphStyle::defaultParagraphStyle();
    copy.transformAttributesInRange_usingBlock(whole, [&](const ns::Dictionary& attributes) {
        ns::Dictionary cleaned;
        for (const ns::String& key : kept) {
            const ns::Id value = attributes.objectForKey(key);
            if (!value.isNil()) cleaned[key] = value;
        }
        ui::FontPtr font = NSAttributedString_NYXAdditions::fontAttribute(attributes);
        if (!font) font = base->fontWithSize(cImportDefaultSize);
        const double size = font->pointSize();
        // Text smaller than the body is raised to the base font as well; only larger text can
        // become a heading.
        const ui::FontPtr target =
            size <= plan.body ? base : VLNEditorStyles::getHeadlineFont_withBaseFont(headingLevel(plan, size), base);
        ui::FontPtr converted =
            UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(*font, target->familyName(), target->pointSize());
        if (!converted) converted = target;
        // Non-zero covers superscript and subscript, which has negative values. A 16 point run
        // drops to 9, while a 6 point run is held at 1.
        if (attributes.objectForKey(ns::SuperscriptAttributeName).integerValue() != 0) {
            converted = UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(
                *converted, std::nullopt, std::max(1.0, converted->pointSize() - cScriptSizeReduction));
        }
        cleaned[ns::FontAttributeName] = converted;
        cleaned[ns::ParagraphStyleAttributeName] = paragraphStyle;
        // The marker colour itself is stored, with its own alpha, in place of the colour found in
        // the text.
        if (auto background = attributes.objectForKey(ns::BackgroundColorAttributeName).objectAs<const ui::Color>()) {
            if (auto marker = UIColor_NYXAdditions::getClosestColorFrom_withPrecision(*background, highlightColors(),
                                                                                      cHighlightPrecision)) {
                cleaned[ns::BackgroundColorAttributeName] = marker;
            }
        }
        return cleaned;
    });
    return copy;
}
