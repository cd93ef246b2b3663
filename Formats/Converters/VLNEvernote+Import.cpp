// Note markup to styled text: the markup is prepared for the HTML import in
// one-pass rewrites, imported, and its fonts, colours and list lines mapped
// onto the editor's styles.
#include "Formats/Converters/MarkupRewriting.hpp"
#include "Formats/Converters/VLNEditorStyles.hpp"
#include "Formats/Converters/VLNEvernote.hpp"

#include "Platform/Foundation/Text/RegularExpression.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/ParagraphStyle.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Toolkit/Additions/UIColor+NYXAdditions.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>
#include <set>

using namespace MarkupRewriting;

namespace {

const ns::String kAlignmentMessage = u"The document has right or middle alignment.";

// The root element becomes an HTML body; a marker letter "a" gives the first
// character the note's default style. Answers whether the letter was put in.
bool rewriteRoot(Text& raw) {
    // Without a complete root tag the markup stays untouched and the answer is false, so that no
    // real first character is deleted later as the marker.
    const std::size_t start = raw.find(u"<en-note");
    if (start == Text::npos) return false;
    const std::size_t close = raw.find(u'>', start);
    if (close == Text::npos) return false;
    if (View(raw).substr(start, close + 1 - start) == u"<en-note>") {
        raw = replaceAll(raw, u"<en-note>", u"<html><body>a");
        raw = replaceAll(raw, u"</en-note>", u"</body></html>");
        return true;
    }
    // The note's own style attribute then sits on a div around the text.
    raw.insert(close + 1, u"a");
    // The letter goes in before the tags are renamed, while the found position still fits.
    // `<en-note style="x">Hi</en-note>` becomes `<html><body><div
    // style="x">aHi</div></body></html>`; the end tag is not caught by the first replacement
    // because of its slash.
    raw = replaceAll(raw, u"<en-note", u"<html><body><div");
    raw = replaceAll(raw, u"</en-note>", u"</div></body></html>");
    return true;
}

// Writes the point sizes the note uses, each distinct size once.
void logNoteFontSizes(View raw, const std::map<double, double>& table, std::vector<double>& nonStandard) {
    constexpr View marker = u"font-size: ";
    std::set<double> seen;
    for (std::size_t at = raw.find(marker); at != View::npos; at = raw.find(marker, at + marker.size())) {
        const std::size_t from = at + marker.size();
        // The number is whatever stands before the next "p", so "14pt" and "14px" both read as 14.
        // The cut at 32 units keeps the string short when that letter is far away.
        const std::size_t p = raw.find(u'p', from);
        if (p == View::npos) break;
        const ns::String number(raw.substr(from, std::min<std::size_t>(p - from, 32)));
        const double size = number.doubleValue();
        // A value that does not start with a number reads as 0 and is skipped, and the failed
        // insert filters out sizes met before.
        if (size == 0 || !seen.insert(size).second) continue;
        ns::Log("Found Evenote font size %@", number);
        if (!table.count(size)) {
            nonStandard.push_back(size);
            ns::Log("Found non standard Evenote font size %@", number);
        }
    }
}

// Check boxes: a self-closing element ends with its start tag; otherwise the
// element runs to its end tag, or is the start tag alone when another check
// box starts first or none follows (so an unclosed box swallows no text).
Text rewriteCheckBoxes(View raw) {
    constexpr View start = u"<en-todo";
    constexpr View end = u"</en-todo>";
    Text out;
    out.reserve(raw.size());
    std::size_t copied = 0;
    // Each search resumes behind the last element written. If a tag never closes, the loop stops
    // and the append after it carries the rest over unchanged.
    for (std::size_t at = raw.find(start); at != View::npos; at = raw.find(start, copied)) {
        const std::size_t tagEnd = raw.find(u'>', at + start.size());
        if (tagEnd == View::npos) break;
        std::size_t elementEnd = tagEnd + 1;
        if (raw[tagEnd - 1] != u'/') {
            const std::size_t close = raw.find(end, tagEnd);
            const std::size_t next = raw.find(start, tagEnd);
            if (close != View::npos && (next == View::npos || close < next)) elementEnd = close + end.size();
        }
        out.append(raw.substr(copied, at - copied));
        const View element = raw.substr(at, elementEnd - at);
        // The whole element is replaced, including anything between its tags. The blank separates
        // the sign from the text that follows.
        out.append(element.find(u"checked=\"true\"") != View::npos ? u"\u2611\uFE0F " : u"\u25FB\uFE0F ");
        copied = elementEnd;
    }
    out.append(raw.substr(copied));
    return out;
}

// Superscript and subscript share one attribute and differ in sign, so any number other than zero
// counts.
bool isSuperOrSubscript(const ns::Dictionary& attributes) {
    auto it = attributes.find(ns::SuperscriptAttributeName);
    return it != attributes.end() && it->second.isNumber() && it->second.integerValue() != 0;
}

ns::String runPreview(const ns::String& text, ns::Range range) {
    if (range.length <= 10) return text.substringWithRange(range);
    return text.substringWithRange({range.location, 10}).stringByAppendingString(u" (...)");
}

// Deletes the blanks that stand right before a line feed, keeping every
// other character with its attributes.
void removeSpacesBeforeLineFeeds(ns::MutableAttributedString& text) {
    // This view points into the text's own string, so the text is changed only at the very end,
    // when the view is no longer read.
    const View units = text.string().view();
    if (units.find(u" \n") == View::npos) return;
    auto rebuilt = std::make_shared<ns::MutableAttributedString>();
    std::size_t copied = 0;
    for (std::size_t at = units.find(u" \n"); at != View::npos; at = units.find(u" \n", at + 1)) {
        if (at > copied)
            rebuilt->appendAttributedString(text.attributedSubstringFromRange(
                {static_cast<ns::Integer>(copied), static_cast<ns::Integer>(at - copied)}));
        // Skips just the blank, so the line feed opens the next piece: "ab \ncd" is put together
        // from "ab" and "\ncd".
        copied = at + 1;
    }
    rebuilt->appendAttributedString(text.attributedSubstringFromRange(
        {static_cast<ns::Integer>(copied), static_cast<ns::Integer>(units.size() - copied)}));
    text.setAttributedString(*rebuilt);
}

// The HTML reader keeps CSS sizes exactly; the mapping onto heading levels
// expects the whole sizes the note's point sizes stand for.
void roundFontSizes(ns::MutableAttributedString& text) {
    // Changes are collected first and applied after the enumeration, so no run is altered while
    // the runs are being walked.
    std::vector<std::pair<ns::Range, ui::FontPtr>> changes;
    text.enumerateAttribute_inRange_options_usingBlock(
        ns::FontAttributeName, {0, text.length()}, {}, [&](const ns::Id& value, ns::Range range, bool&) {
            auto font = value.objectAs<ui::Font>();
            if (font && font->pointSize() != std::round(font->pointSize()))
                changes.emplace_back(range, font->fontWithSize(std::round(font->pointSize())));
        });
    for (const auto& [range, font] : changes) text.addAttribute_value_range(ns::FontAttributeName, ns::Id(font), range);
}

}  // namespace

// Control runs from markup rewriting through attributedString() to the passes over pAttr_. Each
// pass leaves its result in pAttr_ or in fields the next ones read, so their order matters. Gives
// nil without raw text or when the import fails.
ns::MutableAttributedStringPtr VLNEvernote::convertFromENML2() {
    pAttr_.reset();
    if (!pRaw()) return nullptr;
    pStyleIsLossy_ = false;
    pContentIsLossy_ = false;
    // The size table is built on first use and must exist before the sizes in the note are checked
    // against it.
    if (pFontSizeTranslationTable_.empty()) initConversionTables();

    Text raw = pRaw()->utf16();
    const bool markerInserted = rewriteRoot(raw);
    logNoteFontSizes(raw, pFontSizeTranslationTable_, pNonStandardFontSizesReal_);

    bool aligned = false;
    // The aligned div becomes a plain one instead of vanishing, so its end tag still has a
    // partner.
    raw = rewriteElements(raw, u"<div style=\"text-align:", u";\">", [&](View, Text& out) {
        aligned = true;
        out += u"<div>";
    });
    // The second search finds alignment written in other ways or on other elements, which the
    // rewrite above leaves in place.
    if (aligned || find(raw, u"text-align:", 0, Case::Insensitive) != View::npos) setStyleIsLossyAndLog(kAlignmentMessage);
    if (raw.find(u"<en-media") != Text::npos) setContentIsLossyAndLog(u"Found a media tag in the note!");
    if (raw.find(u"<table") != Text::npos) setContentIsLossyAndLog(u"Found a table in the note!");
    // An indented div becomes a list with a single entry, whatever its padding. An empty div gives
    // an empty entry, as the length test avoids copying a stretch that is not there.
    raw = rewriteElements(raw, u"<div style=\"padding-left: ", u"</div>", [](View element, Text& out) {
        const std::size_t tagEnd = element.find(u'>');
        const std::size_t contentEnd = element.size() - View(u"</div>").size();
        out += u"<ul><li>";
        if (tagEnd + 1 < contentEnd) out.append(element.substr(tagEnd + 1, contentEnd - tagEnd - 1));
        out += u"</li></ul>";
    });
    raw = rewriteCheckBoxes(raw);
    // Comes after the padded divs have become lists, so those get the line break as well.
    raw = replaceAll(raw, u"</ul>", u"</ul><br/>", Case::Insensitive);
    raw = replaceAll(raw, u"</ol>", u"</ol><br/>", Case::Insensitive);

    // The import reads both fields and clears pRaw itself, so they have to be set right before
    // attributedString().
    setPRaw(ns::MutableString(ns::String(std::move(raw))));
    setPDocumentType(ui::HTMLTextDocumentType);
    pAttr_ = attributedString();
    if (!pAttr_) {
        pContentIsLossy_ = true;
        return nullptr;
    }
    // Rounding comes first because the sizes are next compared exactly with those of the
    // translation table. Gathering then sets the base font that applyEditorStyles() compares
    // against, and the list lines come last so that their prefixes copy finished fonts.
    roundFontSizes(*pAttr_);
    removeSpacesBeforeLineFeeds(*pAttr_);
    gatherFontInformation(markerInserted);
    applyEditorStyles();
    rewriteListLines();

    auto result = std::move(pAttr_);
    pAttr_.reset();
    setPRaw(std::nullopt);
    return result;
}

// Records which sizes the imported text uses and its base font, then takes the marker letter out
// and judges whether the editor's styles are enough for the sizes found.
void VLNEvernote::gatherFontInformation(bool removeMarkerLetter) {
    pBaseFontTranslated_.reset();
    pFontSizesUsed_.clear();
    pNonStandardFontSizesTranslated_.clear();
    std::set<double> translatedSizes;
    for (const auto& [real, translated] : pFontSizeTranslationTable_) translatedSizes.insert(translated);

    const ns::String& text = pAttr_->string();
    pAttr_->enumerateAttributesInRange_options_usingBlock(
        {0, pAttr_->length()}, {}, [&](const ns::Dictionary& attributes, ns::Range range, bool&) {
            auto font = NSAttributedString_NYXAdditions::fontAttribute(attributes);
            // The marker letter stands at position 0 and carries the note's default style, so its
            // font is the base font. It must be read before the letter is deleted below.
            if (range.location == 0 && font) pBaseFontTranslated_ = font;
            // Script runs are left out, since their sizes would otherwise count as further text
            // sizes to be mapped.
            if (!font || isSuperOrSubscript(attributes)) return;
            const double size = font->pointSize();
            if (std::find(pFontSizesUsed_.begin(), pFontSizesUsed_.end(), size) != pFontSizesUsed_.end()) return;
            pFontSizesUsed_.push_back(size);
            if (!translatedSizes.count(size)) {
                pNonStandardFontSizesTranslated_.push_back(size);
                ns::Log("Found non standard font size %@ (%@)", ns::Id(size), runPreview(text, range));
            }
        });
    std::sort(pFontSizesUsed_.begin(), pFontSizesUsed_.end());
    ns::Log("Base font: %@", pBaseFontTranslated_ ? pBaseFontTranslated_->description() : ns::String(u"none"));

    if (removeMarkerLetter && pAttr_->length() > 0) {
        // When a block follows the letter, the import puts a line break after it; that break, or a
        // blank, belongs to the marker and goes with it. So "a\nHi" becomes "Hi".
        const bool withBreak = text.hasPrefix(u"a\n") || text.hasPrefix(u"a ");
        pAttr_->deleteCharactersInRange({0, withBreak ? 2 : 1});
    }

    pSmallFontSizesEqualized_ = 0;
    const double baseSize = pBaseFontTranslated_ ? pBaseFontTranslated_->pointSize() : 0;
    // Relies on the ascending sort above to stop at the first size that is not smaller. With base
    // 14 and sizes 10, 12, 14, 18 and 24 the count is 2. Without a base font the limit is 0 and
    // nothing is counted.
    for (double size : pFontSizesUsed_) {
        if (!(std::trunc(size) < baseSize)) break;
        ++pSmallFontSizesEqualized_;
    }
    if (pSmallFontSizesEqualized_ != 0) setStyleIsLossyAndLog(u"We must equalize smaller fonts to be plain text.");
    // Four sizes fit: plain text and three heading levels. In the example above 5 - 2 = 3 fit,
    // while 14, 16, 18, 24 and 36 with base 14 leave 5 and are reported.
    if (pFontSizesUsed_.size() - pSmallFontSizesEqualized_ > 4)
        setStyleIsLossyAndLog(u"We do not have enough headline styles to map the used sizes.");
}

// Maps each run's font onto an editor font and turns text colours into highlights. It needs the
// base font gathered before, and fills pMarkerColors_, which the export later uses to restore the
// note's colours.
void VLNEvernote::applyEditorStyles() {
    pBaseFontZV_ = VLNEditorStyles::getUserSettingsBaseFont();
    pMarkerColors_ = ns::Dictionary();
    const auto& highlights = NYXHighlightColorTable();
    // Holds the font given to the run before, from which a script run takes its face and size; a
    // script run at the very start builds on the settings font.
    ui::FontPtr current = pBaseFontZV_;

    std::vector<std::pair<ns::Range, ns::Dictionary>> restyled;
    pAttr_->enumerateAttributesInRange_options_usingBlock(
        {0, pAttr_->length()}, {}, [&](const ns::Dictionary& attributes, ns::Range range, bool&) {
            // Starts from the run's own attributes, so links, paragraph styles and the like
            // survive, and only font and colours are replaced.
            ns::Dictionary updated = attributes;
            auto font = NSAttributedString_NYXAdditions::fontAttribute(attributes);
            if (font && pBaseFontTranslated_ && font->familyName() != pBaseFontTranslated_->familyName())
                setStyleIsLossyAndLog(u"The document has more than one font faces.");
            ui::FontPtr newFont;
            if (isSuperOrSubscript(attributes)) {
                newFont = current->fontWithSize(std::max(current->pointSize() - NSAttributedString_NYXAdditions::cScriptSizeReduction,
                                                         cVLNSmallestScriptFontSize));
            } else {
                auto editorFont = getZVFontForTranslatedFontSize(font ? font->pointSize() : 0);
                newFont = font ? UIFont_NYXAdditions::convertToFontWithFamilyName_andSize(*font, editorFont->familyName(),
                                                                                           editorFont->pointSize())
                               : editorFont;
                // A bold editor font makes the run bold even where the note's own font was not.
                if (UIFont_NYXAdditions::isBold(*editorFont)) newFont = UIFont_NYXAdditions::getBoldFont(*newFont);
            }
            current = newFont;
            updated[ns::FontAttributeName] = ns::Id(newFont);

            auto colorValue = attributes.find(ns::ForegroundColorAttributeName);
            auto color = colorValue == attributes.end() ? nullptr : colorValue->second.objectAs<ui::Color>();
            if (color) {
                const ns::String hex = UIColor_NYXAdditions::hexColor(*color);
                if (hex != u"#000000") {
                    // A colour that equals none of the three highlights falls back to the third.
                    // The note's colour is still recorded with that index, so the export can find
                    // it again.
                    ns::Integer index = 3;
                    auto known = pMarkerColors_->find(hex);
                    if (known != pMarkerColors_->end() && known->second.isNumber()) {
                        index = known->second.integerValue();
                    } else {
                        for (ns::Integer i = 1; i <= 3; ++i)
                            if (UIColor_NYXAdditions::hexColor(*highlights[i]) == hex) index = i;
                        (*pMarkerColors_)[hex] = ns::Id(index);
                    }
                    updated[ns::BackgroundColorAttributeName] = ns::Id(highlights[static_cast<size_t>(index)]);
                    // The highlight now carries the colour, so the text itself becomes black.
                    updated[ns::ForegroundColorAttributeName] = ns::Id(ui::Color::blackColor());
                }
            }
            restyled.emplace_back(range, std::move(updated));
        });
    // Applied only after the walk; the ranges still fit because attributes change but the length
    // does not.
    for (const auto& [range, attributes] : restyled) pAttr_->setAttributes_range(attributes, range);
}

// Finds the list lines in the unchanged text first, then builds a new text in which each prefix is
// replaced by tabs and one bullet. Text without list lines is left as it is.
void VLNEvernote::rewriteListLines() {
    // Each of the three forms needs blanks or tabs before the sign and one after it, as in
    // "\t•\tMilk" or "\t1.\tMilk". The pattern is static, so it is built once.
    static const auto pattern = ns::RegularExpression::regularExpressionWithPattern_options_error(
        u"[\\t ]+[\u2022\u25E6\u2043-][\\t ]|[\\t ]+[0-9]+\\.[\\t ]|[\\t ]+\\x{25AA}[\\t ]", {}, nullptr);
    const ns::String text = pAttr_->string();
    const View units = text.view();

    struct ListLine {
        ns::Range prefix;
        ns::Integer level;
        ns::Integer lineEnd;  // terminator included
    };
    std::vector<ListLine> lines;
    for (std::size_t start = 0; start < units.size();) {
        ns::Integer lineStart = 0, lineEnd = 0, contentsEnd = 0;
        text.getLineStart_end_contentsEnd_forRange(&lineStart, &lineEnd, &contentsEnd,
                                                   {static_cast<ns::Integer>(start), 0});
        start = static_cast<std::size_t>(lineEnd);
        // Rules out empty lines before their first unit is read, and spares lines that do not
        // begin with a blank or tab the pattern search.
        if (contentsEnd == lineStart || (units[lineStart] != u'\t' && units[lineStart] != u' ')) continue;
        // Anchoring and the limited range keep the match at the line's start and inside its
        // contents, so a dash further on makes no list line.
        auto match = pattern->firstMatchInString_options_range(text, ns::MatchingAnchored,
                                                               {lineStart, contentsEnd - lineStart});
        if (!match || match->range().location != lineStart) continue;
        auto style = NSAttributedString_NYXAdditions::paragraphStyleAttribute(pAttr_->attributesAtIndex_effectiveRange(lineStart, nullptr));
        const double indent = style ? style->headIndent() : 0;
        // Each level is 36 points of head indent: 36 gives 0, 72 gives 1 and 108 gives 2, with 20
        // as the limit. A smaller indent or a missing style gives 0.
        const ns::Integer level = indent >= 36 ? std::min<ns::Integer>(static_cast<ns::Integer>(indent / 36) - 1, 20) : 0;
        const View line = units.substr(static_cast<std::size_t>(lineStart), static_cast<std::size_t>(contentsEnd - lineStart));
        const std::size_t bullet = line.find_first_of(u"\u2022\u25E6\u2043-\u25AA");
        // The sign must lie inside the matched prefix. In "\t1.\ta-b" the prefix is 4 units long
        // and the dash stands at 5, so the line counts as numbered and its number is lost to the
        // bullet.
        if (bullet == View::npos || bullet >= static_cast<std::size_t>(match->range().length))
            setStyleIsLossyAndLog(u"List entries are no simple bullet points.");
        lines.push_back({match->range(), level, lineEnd});
    }
    if (lines.empty()) return;

    const ns::Dictionary listStyle = VLNEditorStyles::getParagraphListStyle();
    auto rebuilt = std::make_shared<ns::MutableAttributedString>();
    std::vector<ns::Range> listRanges;
    ns::Integer copied = 0;
    for (const ListLine& line : lines) {
        // Copies what lies between the previous list line and this one, attributes included.
        rebuilt->appendAttributedString(pAttr_->attributedSubstringFromRange({copied, line.prefix.location - copied}));
        const ns::Integer newStart = rebuilt->length();
        // One tab per level, then the bullet and a tab, so level 2 gives "\t\t•\t". The attributes
        // come from the first character of the old prefix.
        ns::String prefix(Text(static_cast<std::size_t>(line.level), u'\t') + u"\u2022\t");
        rebuilt->appendAttributedString(
            ns::AttributedString(prefix, pAttr_->attributesAtIndex_effectiveRange(line.prefix.location, nullptr)));
        rebuilt->appendAttributedString(
            pAttr_->attributedSubstringFromRange({line.prefix.max(), line.lineEnd - line.prefix.max()}));
        // Measured in the new text, because the new prefixes can differ in length from the old
        // ones and shift everything behind them.
        listRanges.push_back({newStart, rebuilt->length() - newStart});
        copied = line.lineEnd;
    }
    rebuilt->appendAttributedString(pAttr_->attributedSubstringFromRange({copied, pAttr_->length() - copied}));
    // The list style goes on last and covers each line with its terminator. The imported indents
    // were read into the levels before this.
    for (const ns::Range& range : listRanges)
        NSMutableAttributedString_NYXAdditions::applyAttributes_atRange(*rebuilt, listStyle, range);
    pAttr_ = rebuilt;
}
