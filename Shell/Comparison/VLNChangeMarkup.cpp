// The change page's markup and the comparison figures.
#include "Shell/Comparison/VLNChangeMarkup.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Text/NumberFormatter.hpp"
#include "Toolkit/Additions/NYXMath.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <algorithm>

namespace VLNChangeMarkup {

namespace {

// Turns a list of diff runs into one markup string and computes the figures shown for a
// comparison. Each non-empty run is escaped and appended in list order: changes go through
// markedChange, unchanged text through unchangedRun, which may shorten it with the two trim
// functions. Lengths and cuts count UTF-16 units, which is why the surrogate tests here are
// needed. The functions keep no state between calls apart from one constant character set.
bool isLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool isSpace(char16_t unit) {
    static const ns::CharacterSet spaces = ns::CharacterSet::whitespaceAndNewlineCharacterSet();
    return spaces.characterIsMember(unit);
}

// Every line end the markup reader splits on; a carriage return and line feed pair is one.
bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029'; }

// A change's text between its markers; every line end closes the markers
// (after a "↵") and reopens them behind it, since a marker pair lives within one line.
std::u16string markedChange(const ns::String& text, const ns::String& opener, const ns::String& closer) {
    // Escaping comes before the markers are added; done afterwards it would escape the markers
    // too.
    const std::u16string escaped = NSAttributedString_NYXAdditions::escapeZVMarkdownCharacters(text).utf16();
    std::u16string out = opener.utf16();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char16_t c = escaped[i];
        if (!isLineEnd(c)) {
            out += c;
            continue;
        }
        out += cLineEndSign.utf16();
        out += closer.utf16();
        out += c;
        // Takes the line feed of a pair along with its carriage return, so the pair gets one sign
        // and one reopening. For a deletion, "a", line feed, "b" becomes "{blue#{-a↵-}#}", the
        // line feed, then "{blue#{-b-}#}".
        if (c == u'\r' && i + 1 < escaped.size() && escaped[i + 1] == u'\n') out += escaped[++i];
        out += opener.utf16();
    }
    out += closer.utf16();
    return out;
}

std::u16string escaped(const ns::String& text) { return NSAttributedString_NYXAdditions::escapeZVMarkdownCharacters(text).utf16(); }

std::u16string unchangedRun(const ns::String& text, std::size_t index, std::size_t count, bool trim) {
    if (!trim) return escaped(text);
    // Tested before the last position, so a run that is alone in the list counts as the first and
    // keeps its end.
    if (index == 0) {
        const ns::String end = trimBeginningOfText_withMaxLength(text, cTrimmedLength);
        // A shorter result is the sign that something was cut; only then is "(...)" added.
        if (end.length() < text.length()) return u"(...)\n" + escaped(end);
        return escaped(text);
    }
    if (index + 1 == count) {
        const ns::String beginning = trimEndOfText_withMaxLength(text, cTrimmedLength);
        if (beginning.length() < text.length()) return escaped(beginning) + u"\n(...)";
        return escaped(text);
    }
    // Two pieces of at most 150 units cannot overlap in a run longer than 300, so no text appears
    // twice.
    if (text.length() > cLongestWholeMiddleRun) {
        return escaped(trimEndOfText_withMaxLength(text, cTrimmedLength)) + u"\n(...)\n" +
               escaped(trimBeginningOfText_withMaxLength(text, cTrimmedLength));
    }
    return escaped(text);
}

}  // namespace

ns::String trimEndOfText_withMaxLength(const ns::String& text, ns::Integer maxLength) {
    if (text.length() <= maxLength) return text;
    const std::u16string& units = text.utf16();
    // Searches backwards and judges only the last white space before the limit. With a limit of
    // 150 a space at index 76 to 149 sets the cut; at 75 or lower the search stops and the text is
    // cut at 150.
    for (ns::Integer p = maxLength - 1; p >= 0; --p) {
        if (!isSpace(units[static_cast<std::size_t>(p)])) continue;
        if (maxLength - p < maxLength / 2) return text.substringToIndex(p);
        break;
    }
    ns::Integer cut = maxLength;
    // The unit at the cut would be the other half of this pair, so the whole pair is left out.
    if (cut > 0 && isLeadSurrogate(units[static_cast<std::size_t>(cut - 1)])) --cut;
    return text.substringToIndex(cut);
}

ns::String trimBeginningOfText_withMaxLength(const ns::String& text, ns::Integer maxLength) {
    if (text.length() <= maxLength) return text;
    const std::u16string& units = text.utf16();
    const ns::Integer start = text.length() - maxLength;
    // Searches forwards and judges only the first white space. For 400 units and a limit of 150
    // the start is 250; a space at 260 is within the first 75 units, so the text kept begins at
    // 261.
    for (ns::Integer c = start; c < text.length(); ++c) {
        if (!isSpace(units[static_cast<std::size_t>(c)])) continue;
        if (c - start < maxLength / 2) return text.substringFromIndex(c + 1);
        break;
    }
    ns::Integer cut = start;
    // A trail unit here has lost its lead to the removed part, so it is dropped as well.
    if (cut < text.length() && isTrailSurrogate(units[static_cast<std::size_t>(cut)])) ++cut;
    return text.substringFromIndex(cut);
}

ns::String markdownStringFromDiffOutput_trimUnchangedText(const std::optional<NYXTextDiff::Runs>& runs, bool trimUnchanged) {
    std::u16string markup;
    const std::size_t count = runs ? runs->size() : 0;
    for (std::size_t index = 0; index < count; ++index) {
        const NYXTextDiff::Run& run = (*runs)[index];
        // A skipped empty run still holds its place in the list, so first and last in unchangedRun
        // mean list positions, not visible ones.
        if (run.text.empty()) continue;
        const ns::String text(run.text);
        switch (run.operation) {
        case NYXTextDiff::Operation::Delete: markup += markedChange(text, cDeletionOpener, cDeletionCloser); break;
        case NYXTextDiff::Operation::Insert: markup += markedChange(text, cInsertionOpener, cInsertionCloser); break;
        case NYXTextDiff::Operation::Equal: markup += unchangedRun(text, index, count, trimUnchanged); break;
        }
    }
    markup += u"\n";
    markup += cZVMarkdownTag.utf16();
    return ns::String(std::move(markup));
}

double differenceFraction(std::size_t distance, std::size_t longerLength) {
    // The zero test avoids a division by zero. The clamp lifts 1 changed unit in 1000 from 0.001
    // to 0.01. A distance of zero would also come out as 0.01, so callers must detect equal texts
    // beforehand, as compareTexts does.
    const double fraction = longerLength == 0 ? 1.0 : static_cast<double>(distance) / static_cast<double>(longerLength);
    return NYXMath::clampFloat_min_max(fraction, 0.01, 1.0);
}

ns::String percentStringForFraction(double fraction) {
    ns::NumberFormatter formatter;
    // Percent style multiplies by 100 itself, so pass 0.37 and not 37.
    formatter.setNumberStyle(ns::NumberFormatterPercentStyle);
    return formatter.stringFromNumber(fraction);
}

}  // namespace VLNChangeMarkup
