// Styled-text vocabulary: list style, styling tests, heading levels, run merges.
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"

#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace NSAttributedString_NYXAdditions {

// Reads and writes the attributes that make a run styled, with the run's attribute dictionary as
// the common currency: typed readers pull a font or paragraph style out of it, the tests judge it,
// and the merge writes it back. A heading level is stored nowhere; it exists only as a point-size
// difference from the base font. The sizes that headingFontForLevel_baseFont adds (6, 4, 2) must
// therefore read back through headingLevelForSizeDifference as levels 1, 2 and 3. Script sizes
// likewise come from scriptSizeForSize both when a font is made and when one is recognised.
ns::Dictionary getParagraphListStyle() {
    auto style = ui::ParagraphStyle::defaultParagraphStyle()->mutableCopy();
    style->setFirstLineHeadIndent(cListFirstLineHeadIndent);
    style->setHeadIndent(cListHeadIndent);
    return {{ns::ParagraphStyleAttributeName, ns::Id(style)}};
}

bool isParagraphListStyle(const ui::ParagraphStyle* style) {
    // Both indents must match exactly; a style that shares only one of them is an ordinary
    // paragraph style.
    return style && style->firstLineHeadIndent() == cListFirstLineHeadIndent && style->headIndent() == cListHeadIndent;
}

ns::Integer listLinePrefixLength(std::u16string_view line) {
    auto isBlank = [](char16_t c) { return c == u'\t' || c == u' '; };
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    // The end test comes first, so a line of blanks alone gives -1 and is not read past its end.
    if (i == line.size() || (line[i] != u'\u2022' && line[i] != u'\u25E6' && line[i] != u'\u2043')) return -1;
    ++i;
    while (i < line.size() && isBlank(line[i])) ++i;
    // For "\t•\tMilk" this is 3, the index where the item's own text starts; a lone "•" gives 1,
    // the whole line.
    return static_cast<ns::Integer>(i);
}

ui::FontPtr fontAttribute(const ns::Dictionary& attributes) {
    return attributes.objectForKey(ns::FontAttributeName).objectAs<const ui::Font>();
}

std::shared_ptr<const ui::ParagraphStyle> paragraphStyleAttribute(const ns::Dictionary& attributes) {
    return attributes.objectForKey(ns::ParagraphStyleAttributeName).objectAs<const ui::ParagraphStyle>();
}

bool hasMoreThanOneAtrribute(const ns::AttributedString& self) {
    int runs = 0;
    self.enumerateAttributesInRange_options_usingBlock(ns::MakeRange(0, self.length()),
                                                       ns::AttributedStringEnumerationOptions{},
                                                       [&](const ns::Dictionary&, ns::Range, bool& stop) {
                                                           // The second run settles the answer, so a long text
                                                           // is not walked to its end.
                                                           if (++runs == 2) stop = true;
                                                       });
    return runs > 1;
}

namespace {

// The attributes that count as styling: a paragraph style other than the
// list's does not.
ns::Dictionary stylingAttributes(const ns::Dictionary& attributes) {
    auto style = paragraphStyleAttribute(attributes);
    if (!style || isParagraphListStyle(style.get())) return attributes;
    // The key is erased from a copy, which leaves the text's own dictionary as it was.
    ns::Dictionary kept = attributes;
    kept.erase(ns::ParagraphStyleAttributeName);
    return kept;
}

}  // namespace

bool isStyledText(const ns::AttributedString& self, const ui::Font& baseFont) {
    if (self.length() == 0) return false;
    // Runs that differ only in such a paragraph style count as one run. The
    // runs are compared as they are, without a copy of a long text.
    std::optional<ns::Dictionary> firstRun;
    bool severalRuns = false;
    self.enumerateAttributesInRange_options_usingBlock(
        ns::MakeRange(0, self.length()), ns::AttributedStringEnumerationOptions{},
        [&](const ns::Dictionary& attributes, ns::Range, bool& stop) {
            ns::Dictionary styling = stylingAttributes(attributes);
            if (!firstRun) {
                firstRun = std::move(styling);
            } else if (!styling.isEqualToDictionary(*firstRun)) {
                severalRuns = true;
                stop = true;
            }
        });
    if (severalRuns) return true;

    // All runs share their styling here, so the first character speaks for the whole text; index 0
    // exists because empty text has already returned.
    const ns::Dictionary attributes = self.attributesAtIndex_effectiveRange(0, nullptr);
    auto font = fontAttribute(attributes);
    // A run without a font counts as styled too, since nothing shows that it matches the base
    // font.
    if (!font || !font->isEqualToFont(baseFont)) return true;
    if (attributes.objectForKey(ns::UnderlineStyleAttributeName).integerValue() != 0) return true;
    if (attributes.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0) return true;
    if (!attributes.objectForKey(ns::BackgroundColorAttributeName).isNil()) return true;
    if (attributes.objectForKey(ns::SuperscriptAttributeName).integerValue() != 0) return true;
    return isParagraphListStyle(paragraphStyleAttribute(attributes).get());
}

int headingLevelForSizeDifference(double difference) {
    const auto d = static_cast<long>(std::trunc(difference));
    if (d < 0) {
        switch (d) {
        case -1: return 1;
        case -3: return 2;
        case -5: return 3;
        default: return 0;
        }
    }
    if (d == 0) return 0;
    // Differences of 6 and 7 halve to 3 and give level 1, 4 and 5 give level 2, 2 and 3 give level
    // 3. A difference of 1 halves to 0 and is also level 3, while 8 and 9 end at 0.
    const long h = static_cast<long>(std::trunc(static_cast<double>(d) * 0.5));
    // Without this, larger differences would give a negative level, which headingLevelsOfRun would
    // then use as a shift count.
    if (h > 4) return 0;
    if (h < 1) return 3;
    return static_cast<int>(4 - h);
}

unsigned headingLevelsOfRun(const ui::Font& font, const ui::Font& baseFont, ns::Integer script) {
    if (script != -1 && script != 1) return 1u << headingLevelForSizeDifference(font.pointSize() - baseFont.pointSize());
    unsigned levels = 0;
    for (int level = 0; level <= 3; ++level) {
        const double headingSize = level == 0 ? baseFont.pointSize() : headingFontForLevel_baseFont(level, baseFont)->pointSize();
        // With a 12-point base, levels 0 to 3 have script sizes 5, 11, 9 and 7, so a 9-point
        // script run sets bit 2 alone. The tolerance absorbs floating-point rounding.
        if (std::fabs(scriptSizeForSize(headingSize) - font.pointSize()) < 0.01) levels |= 1u << level;
    }
    // A script size of no level's font is body text in a size of its own.
    return levels == 0 ? 1u : levels;
}

// When a script size fits several levels, the body wins over a heading: bits 0 and 3 together give
// 0.
int lowestHeadingLevel(unsigned levels) {
    for (int level = 0; level <= 3; ++level)
        if (levels & (1u << level)) return level;
    return 0;
}

ui::FontPtr headingFontForLevel_baseFont(int level, const ui::Font& baseFont) {
    switch (level) {
    case 1: return UIFont_NYXAdditions::getBoldFont(*baseFont.fontWithSize(baseFont.pointSize() + 6));
    case 2: return UIFont_NYXAdditions::getBoldFont(*baseFont.fontWithSize(baseFont.pointSize() + 4));
    case 3: {
        auto copperplate = ui::Font::fontWithName_size("Copperplate", baseFont.pointSize() + 2);
        // The fallback keeps the 2 extra points, so the run still reads back as level 3 where the
        // named font is missing.
        return copperplate ? copperplate : baseFont.fontWithSize(baseFont.pointSize() + 2);
    }
    default: return baseFont.fontWithSize(baseFont.pointSize());
    }
}

ui::FontPtr scriptFontForFont(const ui::Font& font) {
    return UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(font, std::nullopt, scriptSizeForSize(font.pointSize()));
}

// 12 gives 5, 7.5 gives 1, and 0.8 stays 0.8.
double scriptSizeForSize(double size) {
    // A size of zero or less would ask the platform for its default size, a
    // font larger than the run's own text: small runs stay at 1 point (or
    // their own size, when that is smaller still).
    return std::max(size - cScriptSizeReduction, std::min(cSmallestScriptSize, size));
}

}  // namespace NSAttributedString_NYXAdditions

namespace NSMutableAttributedString_NYXAdditions {

void applyAttributes_atRange(ns::MutableAttributedString& self, const ns::Dictionary& attributes, ns::Range range) {
    // The runs are enumerated on a separate copy, so that setting attributes on the text cannot
    // disturb the enumeration.
    const ns::AttributedString part = self.attributedSubstringFromRange(range);
    part.enumerateAttributesInRange_options_usingBlock(
        ns::MakeRange(0, part.length()), ns::AttributedStringEnumerationOptions{},
        [&](const ns::Dictionary& runAttributes, ns::Range run, bool&) {
            // Setting attributes replaces a run's whole dictionary, so the merge starts from what
            // the run already had.
            ns::Dictionary merged = runAttributes;
            for (const auto& [key, value] : attributes) merged.setObject_forKey(value, key);
            // Runs are counted from the start of the copy: with a range at 10, a run at 2 lies at
            // 12 in the text.
            self.setAttributes_range(merged, ns::MakeRange(run.location + range.location, run.length));
        });
}

void replaceOccurrencesOfString_withString_options(ns::MutableAttributedString& self, const ns::String& target,
                                                   const ns::String& replacement, ns::StringCompareOptions options) {
    const auto backwards = options | ns::BackwardsSearch;
    ns::Range found = self.string().rangeOfString_options_range(target, backwards, ns::MakeRange(0, self.length()));
    while (!found.isNotFound()) {
        self.replaceCharactersInRange_withString(found, replacement);
        if (found.location == 0) break;
        // The next search ends where the last match began, so inserted text is not searched again.
        // The loop therefore ends even when the replacement contains the target, and a change of
        // length moves nothing still to be searched.
        found = self.string().rangeOfString_options_range(target, backwards, ns::MakeRange(0, found.location));
    }
}

}  // namespace NSMutableAttributedString_NYXAdditions
