// The markup writer. Runs are written from the last to the first, each into
// its own piece of markup, so that marker insertions never move the text
// after them and writing stays linear in the length of the text.
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Markup.hpp"

#include "Platform/Text/Color.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_MarkupHTML.hpp"
#include "Toolkit/Text/NYXHighlightColorTable.hpp"
#include "Toolkit/Text/UIFont+NYXAdditions.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"

#include <vector>

namespace NSAttributedString_NYXAdditions {

namespace {

constexpr std::u16string_view cEmptySeparator = u"{__}";

std::u16string headingPrefix(int level) { return std::u16string(static_cast<size_t>(level), u'#') + u" "; }

bool isLineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029'; }

// Whether a line ends after units[i]: at every terminator the reader splits
// on, where a carriage return followed by a line feed is one terminator.
bool endsLineAt(std::u16string_view units, size_t i) {
    return isLineEnd(units[i]) && !(units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n');
}

// Characters to be escaped become placeholders of the same length, so that
// run positions stay valid; a "#" only at the start of the text or of a line.
// Made for one piece of the text at a time (`length` units from `from`), so
// that a long text is never copied whole for it.
std::u16string protectEscapedCharacters(std::u16string_view text, size_t from, size_t length) {
    std::u16string out(text.substr(from, length));
    for (size_t i = 0; i < out.size(); ++i) {
        switch (out[i]) {
        case u'*': out[i] = cPlaceholderStar; break;
        case u'{': out[i] = cPlaceholderOpenBrace; break;
        case u'}': out[i] = cPlaceholderCloseBrace; break;
        case u'\\': out[i] = cPlaceholderBackslash; break;
        case u'#':
            // After every line end the reader knows, not only a line feed:
            // a "#" that starts a line must not read back as a heading.
            if (from + i == 0 || isLineEnd(text[from + i - 1])) out[i] = cPlaceholderHash;
            break;
        default: break;
        }
    }
    return out;
}

std::u16string protectEscapedCharacters(std::u16string_view text) { return protectEscapedCharacters(text, 0, text.size()); }

void appendEscapingPlaceholders(std::u16string& out, std::u16string_view text) {
    for (char16_t c : text) {
        switch (c) {
        case cPlaceholderStar: out += u"\\*"; break;
        case cPlaceholderOpenBrace: out += u"\\{"; break;
        case cPlaceholderCloseBrace: out += u"\\}"; break;
        case cPlaceholderBackslash: out += u"\\\\"; break;
        case cPlaceholderHash: out += u"\\#"; break;
        default: out += c;
        }
    }
}

std::u16string escapePlaceholders(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    appendEscapingPlaceholders(out, text);
    return out;
}

// Every line end in [begin, end) followed by `insert`.
void insertAfterLineEnds(ns::MutableString& text, ns::Integer begin, ns::Integer end, const std::u16string& insert) {
    if (end <= begin) return;
    std::u16string& units = text.mutableUTF16();
    std::u16string out(units.begin(), units.begin() + begin);
    for (ns::Integer i = begin; i < end; ++i) {
        out += units[static_cast<size_t>(i)];
        if (endsLineAt(units, static_cast<size_t>(i))) out += insert;
    }
    out.append(units.begin() + end, units.end());
    units.swap(out);
}

// The markers of one run around its piece of markup, innermost first.
void wrapRunMarkers(ns::MutableString& piece, const ns::Dictionary& attributes, const ui::Font& font, int level) {
    auto wrap = [&](const char* opener, const char* closer, bool headline) {
        styledTextToZVMarkdownInsert_And_InString_AtRange_isHeadline(opener, closer, piece, ns::MakeRange(0, piece.length()),
                                                                     headline);
    };
    if (UIFont_NYXAdditions::isItalic(font)) wrap("*", "*", level != 0);
    if (UIFont_NYXAdditions::isBold(font) && level == 0) wrap("**", "**", false);
    switch (attributes.objectForKey(ns::SuperscriptAttributeName).integerValue()) {
    case -1: wrap("{sub#", "#}", false); break;
    case 1: wrap("{sup#", "#}", false); break;
    default: break;
    }
    if (attributes.objectForKey(ns::UnderlineStyleAttributeName).integerValue() != 0) wrap("{_", "_}", false);
    if (attributes.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0) wrap("{-", "-}", false);
    ns::Id background = attributes.objectForKey(ns::BackgroundColorAttributeName);
    if (!background.isNil()) {
        auto color = background.objectAs<const ui::Color>();
        switch (color ? NYXHighlightIndexOfColor(*color) : 1) {
        case 2: wrap("{green#", "#}", false); break;
        case 3: wrap("{blue#", "#}", false); break;
        default: wrap("{#", "#}", false); break;
        }
    }
}

struct WriterRun {
    ns::Range range;
    ns::AttributeRuns::Attributes attributes;
    int level = 0;
};

// The runs of the text cut after every line end, each with its heading
// level. A heading is a property of a whole line: a line is one only when
// every run on it (its line end aside) may be of one level; on any other
// line no run is a heading, whatever its size. Sizes are judged against the
// body size, a script run against the script sizes of the headings.
std::vector<WriterRun> writerRunsOfText(const ns::AttributedString& text, const ui::Font& baseFont) {
    const std::u16string_view units = text.string().view();
    std::vector<WriterRun> runs;
    std::vector<unsigned> levels;  // the levels each run's text (without its line end) may have
    text.runs().forEachRun(ns::MakeRange(0, text.length()), [&](const ns::AttributeRuns::Run& run) {
        auto runFont = fontAttribute(*run.attributes);
        const unsigned runLevels = headingLevelsOfRun(runFont ? *runFont : baseFont, baseFont,
                                                      run.attributes->objectForKey(ns::SuperscriptAttributeName).integerValue());
        size_t start = static_cast<size_t>(run.range.location);
        const size_t end = static_cast<size_t>(run.range.max());
        if (start == end) {
            runs.push_back({run.range, run.attributes, 0});
            levels.push_back(1u);
        }
        for (size_t i = start; i < end; ++i) {
            if (!endsLineAt(units, i) && i + 1 < end) continue;
            runs.push_back({ns::MakeRange(static_cast<ns::Integer>(start), static_cast<ns::Integer>(i + 1 - start)),
                            run.attributes, 0});
            levels.push_back(runLevels);
            start = i + 1;
        }
        return true;
    });
    // One line after the other: the levels its runs share decide it.
    auto textLength = [&](ns::Range range) {  // without the line ends that close it
        ns::Integer length = range.length;
        while (length > 0 && isLineEnd(units[static_cast<size_t>(range.location + length - 1)])) --length;
        return length;
    };
    size_t first = 0;
    while (first < runs.size()) {
        size_t last = first;
        unsigned shared = ~0u;
        bool hasText = false;
        for (;; ++last) {
            const ns::Range range = runs[last].range;
            if (textLength(range) > 0) {
                shared &= levels[last];
                hasText = true;
            }
            if ((range.length > 0 && endsLineAt(units, static_cast<size_t>(range.max() - 1))) || last + 1 == runs.size()) break;
        }
        const int lineLevel = hasText ? lowestHeadingLevel(shared) : 0;
        for (size_t i = first; i <= last; ++i)
            runs[i].level = runs[i].range.length > 0 && (levels[i] & (1u << lineLevel)) ? lineLevel : 0;
        first = last + 1;
    }
    return runs;
}

}  // namespace

ns::Integer styledTextToZVMarkdownInsert_And_InString_AtRange_isHeadline(const ns::String& opener, const ns::String& closer,
                                                                          ns::MutableString& markup, ns::Range range,
                                                                          bool isHeadline) {
    ns::Integer length = range.length;
    const std::u16string_view units = markup.view();
    if (length >= 2 && isHeadline && isLineEnd(units[static_cast<size_t>(range.location + length - 1)])) {
        --length;
        // A carriage return and line feed end the line together.
        if (units[static_cast<size_t>(range.location + length)] == u'\n' && units[static_cast<size_t>(range.location + length - 1)] == u'\r')
            --length;
    }
    if (length == 0) return 0;
    const std::u16string& o = opener.utf16();
    const std::u16string& c = closer.utf16();

    // Close the markers at the end of every line and open them again on the
    // next, at every terminator the reader splits lines on: a marker pair
    // never spans two lines.
    std::u16string wrapped = o;
    const size_t end = static_cast<size_t>(range.location + length);
    for (size_t i = static_cast<size_t>(range.location); i < end; ++i) {
        if (!isLineEnd(units[i])) {
            wrapped += units[i];
        } else if (!endsLineAt(units, i) && i + 1 < end) {
            wrapped += c + std::u16string(units.substr(i, 2)) + o;
            ++i;
        } else {
            wrapped += c + units[i] + o;
        }
    }
    wrapped += c;
    // Empty pairs, as around a line feed that ends the range, go.
    ns::MutableString extent(wrapped);
    extent.replaceOccurrencesOfString_withString_options_range(o + c, u"", ns::LiteralSearch, ns::MakeRange(0, extent.length()));

    const ns::Integer before = markup.length();
    markup.replaceCharactersInRange_withString(ns::MakeRange(range.location, length), extent);
    return markup.length() - before;
}

ns::String styledTextToZVMarkdown(const ns::AttributedString& self, const ui::Font& baseFont) {
    // A long text passes through here once: each run's markup is made and
    // appended, escaped, in turn, so that the text is held no more than
    // twice (as it is, and as markup): each run's piece has its escapes
    // protected on its own.
    const std::u16string_view text = self.string().view();
    const std::vector<WriterRun> runs = writerRunsOfText(self, baseFont);

    std::u16string markup;
    markup.reserve(text.size() + text.size() / 16 + 64);
    if (!runs.empty() && runs.front().range.location == 0 && runs.front().level > 0) markup = headingPrefix(runs.front().level);
    // The last unit of markup before escaping: placeholders are no asterisks.
    char16_t last = markup.empty() ? u'\0' : markup.back();
    for (size_t index = 0; index < runs.size(); ++index) {
        const auto& run = runs[index];
        const ns::Dictionary& attributes = *run.attributes;
        // The heading level of the run after this one.
        const int following = index + 1 < runs.size() ? runs[index + 1].level : 0;
        ns::MutableString piece(protectEscapedCharacters(text, static_cast<size_t>(run.range.location), static_cast<size_t>(run.range.length)));
        auto runFont = fontAttribute(attributes);
        const ui::Font& font = runFont ? *runFont : baseFont;
        const int level = run.level;

        wrapRunMarkers(piece, attributes, font, level);

        const ns::Integer length = piece.length();
        if (level > 0 && level == following) {
            insertAfterLineEnds(piece, 0, length, headingPrefix(level));
        } else if (following != 0) {
            // The following heading gets a line of its own.
            std::u16string boundary = headingPrefix(following);
            if (!isLineEnd(piece.characterAtIndex(length - 1))) boundary = u"\n" + boundary;
            if (level != 0) insertAfterLineEnds(piece, 0, length - 1, headingPrefix(level));
            piece.mutableUTF16() += boundary;
        } else if (level != 0 && length >= 2) {
            // A line end that ends the run starts no heading line.
            insertAfterLineEnds(piece, 0, length - 1, headingPrefix(level));
        }
        if (piece.isEmpty()) continue;
        // Two emphasised runs side by side would make one row of asterisks
        // that the reader pairs differently ("**a***b***c**" reads the middle
        // word bold-italic); an empty underline pair between them keeps them
        // apart and reads as nothing.
        if (last == u'*' && piece.characterAtIndex(0) == u'*') markup += cEmptySeparator;
        last = piece.utf16().back();
        appendEscapingPlaceholders(markup, piece.utf16());
    }
    markup += u"\n\n";
    markup += cZVMarkdownTag.utf16();
    return ns::String(std::move(markup));
}

ns::String escapeZVMarkdownCharacters(const ns::String& plainText) {
    return ns::String(escapePlaceholders(protectEscapedCharacters(plainText.utf16())));
}

ns::String styledTextToHTMLWithTitle_andBaseFont(const ns::AttributedString& self, const ns::String& title,
                                                 const ui::Font& baseFont) {
    return NSString_NYXAdditions::markdownToHTMLWithTitle_andFont(styledTextToZVMarkdown(self, baseFont), title, baseFont);
}

}  // namespace NSAttributedString_NYXAdditions
