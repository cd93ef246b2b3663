// The marker comment, and the styled-text reader: the markup is read line by
// line, each line's characters and runs appended to the result as they come,
// so no step moves the text already read.
#include "Toolkit/Text/NSString+NYXAdditions_Markup.hpp"

#include "Platform/Foundation/Text/CharacterSet.hpp"
#include "Platform/Foundation/Values/LargeBuffer.hpp"
#include "Toolkit/Text/NSAttributedString+NYXAdditions_Styles.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Strings.hpp"
#include "Toolkit/Text/ZVMarkdownConstants.hpp"
#include "Toolkit/Text/ZVMarkdownLine.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace NSString_NYXAdditions {

namespace {

struct MarkerKind {
    int kind;
    std::u16string_view opener;
    std::u16string_view closer;
};

// In the order the reader applies them: bold-italic before bold before italic,
// highlights before sub- and superscript (they share the closer "#}").
constexpr MarkerKind kMarkerKinds[] = {
    {ZVMarkdownKindBoldItalic, u"***", u"***"}, {ZVMarkdownKindBold, u"**", u"**"},
    {ZVMarkdownKindItalic, u"*", u"*"},         {ZVMarkdownKindUnderline, u"{_", u"_}"},
    {ZVMarkdownKindStrikethrough, u"{-", u"-}"}, {ZVMarkdownKindYellow, u"{#", u"#}"},
    {ZVMarkdownKindGreen, u"{green#", u"#}"},   {ZVMarkdownKindBlue, u"{blue#", u"#}"},
    {ZVMarkdownKindSubscript, u"{sub#", u"#}"}, {ZVMarkdownKindSuperscript, u"{sup#", u"#}"},
};

// Lines split at every line terminator the platform's line enumeration
// knows, a carriage return and line feed counting as one; scanned here
// directly, so that a long text needs no list of its lines.
bool isLineTerminator(char16_t c) {
    // Most characters lie between the carriage return and U+0085: two tests.
    if (c <= u'\r') return c == u'\n' || c == u'\r';
    return c >= 0x0085 && (c == 0x0085 || c == 0x2028 || c == 0x2029);
}

size_t lineContentEnd(std::u16string_view text, size_t start) {
#if defined(__SSE2__)
    // Eight characters at a time past those that cannot end a line: every
    // terminator lies below U+000E or above U+0084 (compared as signed
    // numbers once the top bit is flipped).
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i low = _mm_set1_epi16(static_cast<short>(0x000E ^ 0x8000));
    const __m128i high = _mm_set1_epi16(static_cast<short>(0x0084 ^ 0x8000));
    while (text.size() - start >= 8) {
        const __m128i block =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + start)), flip);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi16(block, low), _mm_cmpgt_epi16(block, high))) == 0) {
            start += 8;
            continue;
        }
        for (const size_t blockEnd = start + 8; start < blockEnd; ++start) {
            if (isLineTerminator(text[start])) return start;
        }
    }
#endif
    while (start < text.size() && !isLineTerminator(text[start])) ++start;
    return start;
}

size_t lineEnd(std::u16string_view text, size_t contentEnd) {
    if (contentEnd == text.size()) return contentEnd;
    return contentEnd + (text[contentEnd] == u'\r' && contentEnd + 1 < text.size() && text[contentEnd + 1] == u'\n' ? 2 : 1);
}

// The styled text being read, built in place: the characters of each line
// are appended to one buffer reserved from the size of the markup, and the
// runs are appended in order with the shared dictionary of their style, so
// no line becomes an attributed string of its own, no run holds a dictionary
// of its own and no run is looked up in the runs already made. A subclass,
// to reach the string and runs directly.
class StyledTextBuilder : public ns::MutableAttributedString {
public:
    StyledTextBuilder(size_t capacity, const ZVMarkdownStyles& styles)
        : styles_(styles), appender_(ns::AttributeRuns::Appender::Equality::ByIdentity) {
        ns::reserveLargeBuffer(string_.mutableUTF16(), capacity);
    }

    void appendLine(const ZVMarkdownLine& line) {
        string_.mutableUTF16().append(line.units());
        line.forEachRun([&](ns::Integer length, ZVMarkdownStyles::StyleId style) { appendRun(length, style); });
    }

    void append(std::u16string_view units, ZVMarkdownStyles::StyleId style) {
        string_.mutableUTF16().append(units);
        appendRun(static_cast<ns::Integer>(units.size()), style);
    }

    ns::MutableAttributedString finish() {
        flush();
        runs_ = appender_.finish();
        ns::MutableAttributedString result(std::move(*this));
        return result;
    }

private:
    // Styles are interned, so equal styles are equal numbers and share one
    // dictionary.
    void appendRun(ns::Integer length, ZVMarkdownStyles::StyleId style) {
        if (length == 0) return;
        if (pendingLength_ > 0 && pending_ != style) flush();
        pending_ = style;
        pendingLength_ += length;
    }
    void flush() {
        if (pendingLength_ == 0) return;
        appender_.append(pendingLength_, styles_.attributes(pending_));
        pendingLength_ = 0;
    }

    const ZVMarkdownStyles& styles_;
    ns::AttributeRuns::Appender appender_;
    ZVMarkdownStyles::StyleId pending_ = 0;
    ns::Integer pendingLength_ = 0;
};

// The text up to its last character that is no white space or line end,
// without copying it.
std::u16string_view withoutTrailingWhitespace(const ns::String& text) {
    const ns::Range lastKept = text.rangeOfCharacterFromSet_options(
        ns::CharacterSet::whitespaceAndNewlineCharacterSet().invertedSet(), ns::BackwardsSearch);
    return lastKept.isNotFound() ? std::u16string_view() : text.view().substr(0, static_cast<size_t>(lastKept.max()));
}

}  // namespace

bool isZVMarkdownByTag(const ns::String& self) { return withoutTrailingWhitespace(self).ends_with(cZVMarkdownTag.view()); }

namespace {

// The text without its marker comment, as a view of it; nil when it has none.
std::optional<std::u16string_view> withoutZVMarkdownTag(const ns::String& self) {
    std::u16string_view text = withoutTrailingWhitespace(self);
    if (!text.ends_with(cZVMarkdownTag.view())) return std::nullopt;
    text.remove_suffix(cZVMarkdownTag.view().size());
    if (text.ends_with(u"\n\n")) {
        text.remove_suffix(2);
    } else if (text.ends_with(u"\n")) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool removeZVMarkdownTagInPlace(ns::MutableString& self) {
    const auto text = withoutZVMarkdownTag(self);
    if (!text) return false;
    self.mutableUTF16().resize(text->size());
    return true;
}

std::optional<ns::String> removeZVMarkdownTag(const ns::String& self) {
    const auto found = withoutZVMarkdownTag(self);
    if (!found) return std::nullopt;
    const std::u16string_view text = *found;
    // A long text is copied into room mapped at once, not a page at a time.
    std::u16string body;
    ns::reserveLargeBuffer(body, text.size());
    body.assign(text);
    return ns::String(std::move(body));
}

ns::MutableAttributedString markdownToStyledTextWithAttributes(const ns::String& self, const ns::Dictionary& baseAttributes) {
    auto baseFont = NSAttributedString_NYXAdditions::fontAttribute(baseAttributes);
    if (!baseFont) baseFont = ui::Font::systemFontOfSize(0);
    ZVMarkdownStyles styles(baseAttributes, baseFont);
    StyledTextBuilder result(static_cast<size_t>(self.length()), styles);
    ZVMarkdownLine line;
    const std::u16string_view text = self.view();
    for (size_t start = 0; start < text.size();) {
        const size_t contentEnd = lineContentEnd(text, start);
        line.loadMarkup(text.substr(start, contentEnd - start), 0);
        line.removeHeadingPrefix(styles);
        for (const auto& marker : kMarkerKinds) line.convert(marker.kind, marker.opener, marker.closer, styles);
        line.dropBackslashes();
        line.applyListStyle(styles);
        result.appendLine(line);
        // The line's terminator, in the base attributes.
        const size_t end = lineEnd(text, contentEnd);
        result.append(text.substr(contentEnd, end - contentEnd), 0);
        start = end;
    }
    return result.finish();
}

ns::Integer markdownToStyledTextConvert_StartTag_EndTag_InString_AndAtrributed_WithOffset_andBaseFont(
    int kind, const ns::String& opener, const ns::String& closer, ns::MutableString& line,
    ns::MutableAttributedString& styled, ns::Integer offset, const ui::Font& /*baseFont*/) {
    const ns::Range span = ns::MakeRange(offset, line.length());
    // Inline markers never need the base font (only headings do).
    ZVMarkdownStyles styles(ns::Dictionary(), nullptr);
    ZVMarkdownLine working(styled.attributedSubstringFromRange(span), styles);
    const ns::Integer removed = working.convert(kind, opener.view(), closer.view(), styles);
    if (removed > 0) {
        styled.replaceCharactersInRange_withAttributedString(span, working.text(styles));
        line.setString(ns::String(working.units()));
    }
    return removed;
}

ns::Integer markdownToStyledTextReplace_With_InString_AndAtrributed_WithOffset(const ns::String& target,
                                                                               const ns::String& replacement,
                                                                               ns::MutableString& line,
                                                                               ns::MutableAttributedString& styled,
                                                                               ns::Integer offset) {
    if (target.isEmpty()) return 0;
    std::vector<ns::Integer> found;
    const std::u16string_view units = line.view();
    for (size_t at = units.find(target.view()); at != std::u16string_view::npos;
         at = units.find(target.view(), at + target.view().size())) {
        found.push_back(static_cast<ns::Integer>(at));
    }
    // From the last to the first, so earlier positions stay valid.
    for (auto at = found.rbegin(); at != found.rend(); ++at) {
        line.replaceCharactersInRange_withString(ns::MakeRange(*at, target.length()), replacement);
        styled.replaceCharactersInRange_withString(ns::MakeRange(offset + *at, target.length()), replacement);
    }
    return static_cast<ns::Integer>(found.size()) * (target.length() - replacement.length());
}

}  // namespace NSString_NYXAdditions
