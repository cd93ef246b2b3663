// White space, paragraphs and runs of the HTML import; see HTMLTextBuilder.hpp.
#include "Platform/Text/HTMLTextBuilder.hpp"

#include <algorithm>

namespace ui {

namespace {

// Styled text made directly from finished characters and runs, without
// copying either.
class BuiltText final : public ns::MutableAttributedString {
public:
    BuiltText(std::u16string text, ns::AttributeRuns runs) {
        // Taken over, not copied: the text was made for this string. Room
        // reserved beyond twice the text (a page of many tags) is given back.
        if (text.capacity() / 2 > text.size()) text.shrink_to_fit();
        string_.mutableUTF16() = std::move(text);
        // The runs have to cover the whole text, which attributedStringFromRuns sees to by filling
        // up the end.
        runs_ = std::move(runs);
    }
};

// U+00A0 is not among these, so no-break spaces are written one by one.
bool isCollapsible(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Decodes one code point of (already valid) UTF-8; malformed bytes give U+FFFD.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    // Reads without a check, so p must be before end. At least one byte is consumed per call,
    // which keeps the caller's loop moving even on malformed input.
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int extra;
    char32_t value;
    // The lead byte gives the count of following bytes and the top bits. E2 80 A2 starts with 2,
    // becomes 0x80 and then 0x2022, the bullet.
    if ((c & 0xE0) == 0xC0) extra = 1, value = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) extra = 2, value = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) extra = 3, value = c & 0x07;
    else return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it is decoded afresh by the next call.
        if (p == end || (*p & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (*p++ & 0x3F);
    }
    return value;
}

}  // namespace

// Opens a paragraph without writing anything; hasContent_ means that one is open. The indents are
// added before they are clamped: a left indent of -10 with a text indent of 30 gives 0 and 20. The
// new version number makes attributesFor() drop its remembered result.
void HTMLTextBuilder::startParagraph(const HTMLBlockStyle& block, int listLevel) {
    look_.alignment = block.alignment;
    look_.headIndent = std::max(0.0, block.leftIndent);
    look_.firstLineHeadIndent = std::max(0.0, block.leftIndent + block.textIndent);
    look_.listLevel = listLevel;
    ++lookVersion_;
    hasContent_ = true;
}

// Remembers the last answer, so a stretch of one style builds a single key. The reference is to a
// member that the next call may overwrite. Without styles nothing is made or looked up.
const ns::AttributeRuns::Attributes& HTMLTextBuilder::attributesFor(const HTMLTextStyle& style) {
    if (!styled_) return lastAttributes_;
    if (lastVersion_ != lookVersion_ || !(lastStyle_ == style)) {
        lastAttributes_ = context_.attributes(style, look_);
        lastStyle_ = style;
        lastVersion_ = lookVersion_;
    }
    return lastAttributes_;
}

void HTMLTextBuilder::emit(char16_t character, const ns::AttributeRuns::Attributes& attributes) {
    text_.push_back(character);
    lastWasBreak_ = false;
    skipLineFeed_ = false;
    if (!styled_) return;
    const auto end = static_cast<ns::Integer>(text_.size());
    // A run is stored with its end, counted in UTF-16 units from the start of the text: two
    // characters in style A and one in B give (2, A) and (3, B).
    if (!runs_.empty() && runs_.back().second == attributes) runs_.back().first = end;
    else runs_.emplace_back(end, attributes);
}

void HTMLTextBuilder::emitCodePoint(char32_t codePoint, const ns::AttributeRuns::Attributes& attributes) {
    if (codePoint >= 0x10000) {
        // U+1F600 becomes 0xF600 and then the surrogates D83D and DE00. Both carry the same
        // attributes, so no run splits the pair.
        codePoint -= 0x10000;
        emit(static_cast<char16_t>(0xD800 + (codePoint >> 10)), attributes);
        emit(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)), attributes);
    } else {
        emit(static_cast<char16_t>(codePoint), attributes);
    }
}

// The blank keeps the style of the place where it was read, not that of the character now
// following it.
void HTMLTextBuilder::flushPendingSpace() {
    if (!pendingSpace_) return;
    pendingSpace_ = false;
    emit(u' ', pendingAttributes_);
}

// Blanks are held back until a visible character follows. That state lives in members, so "a " and
// " b" from two elements still give "a b", and blanks at either end of a paragraph vanish.
void HTMLTextBuilder::appendText(const char* utf8, std::size_t length, const HTMLTextStyle& style,
                                 const HTMLBlockStyle& block) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = p + length;
    while (p < end) {
        char32_t c = nextCodePoint(p, end);
        if (style.preserveWhiteSpace) {
            // Dropped so that CR LF counts as one line end.
            if (c == '\r') continue;
            if (c == '\n') {
                if (skipLineFeed_) {
                    skipLineFeed_ = false;
                    continue;
                }
                // Every line of preformatted text is a paragraph, empty ones too.
                if (!hasContent_) startParagraph(block);
                pendingSpace_ = false;
                lastWasBreak_ = false;
                emit(u'\n', attributesFor(style));
                // The paragraph is closed here, so a following endParagraph() adds no second line
                // end.
                hasContent_ = onlyListPrefix_ = false;
                skipWhitespace_ = true;
                continue;
            }
        } else if (isCollapsible(c)) {
            // skipWhitespace_ is cleared only after a character has been written, so a paragraph
            // is open here and its look is valid for the attributes.
            if (!skipWhitespace_ && !pendingSpace_) {
                pendingSpace_ = true;
                pendingAttributes_ = attributesFor(style);
            }
            continue;
        }
        // Comes after the test for collapsing, so the converted blank is kept even next to other
        // blanks.
        if (c == 0xA0 && style.convertedSpace) c = ' ';
        // Must precede attributesFor(), which uses the look set here.
        if (!hasContent_) startParagraph(block);
        const auto& attributes = attributesFor(style);
        flushPendingSpace();
        emitCodePoint(c, attributes);
        skipWhitespace_ = false;
        onlyListPrefix_ = false;
    }
}

void HTMLTextBuilder::appendLineBreak(const HTMLTextStyle& style, const HTMLBlockStyle& block) {
    if (!hasContent_) startParagraph(block);
    pendingSpace_ = false;
    emit(u'\u2028', attributesFor(style));
    // Set after emit(), which clears it.
    lastWasBreak_ = true;
    skipWhitespace_ = true;
    onlyListPrefix_ = false;
}

// Blanks on both sides of the separator are dropped, so table cells come out trimmed.
void HTMLTextBuilder::appendSeparator(char16_t character, const HTMLTextStyle& style, const HTMLBlockStyle& block) {
    if (!hasContent_) startParagraph(block);
    pendingSpace_ = false;
    emit(character, attributesFor(style));
    skipWhitespace_ = true;
    onlyListPrefix_ = false;
}

// The marker "1." is written as a tab, "1." and a tab. onlyListPrefix_ then marks the paragraph as
// holding no text of the item yet.
void HTMLTextBuilder::startListItem(const std::u16string& marker, int level, const HTMLTextStyle& style,
                                    const HTMLBlockStyle& block) {
    endParagraph();
    startParagraph(block, level);
    if (!marker.empty()) {
        const auto& attributes = attributesFor(style);
        emit(u'\t', attributes);
        for (char16_t c : marker) emit(c, attributes);
        emit(u'\t', attributes);
    }
    onlyListPrefix_ = true;
    skipWhitespace_ = true;
}

void HTMLTextBuilder::endParagraph(Edge edge) {
    pendingSpace_ = false;
    skipWhitespace_ = true;
    skipLineFeed_ = false;
    // With no paragraph open nothing is written, so nested blocks that end together give one line
    // end.
    if (!hasContent_) return;
    // A block that opens right after the marker, as in <li><p>, continues on the marker's line.
    if (edge == Edge::BlockStart && onlyListPrefix_) return;
    // Replacing the break in place keeps the length and thus the run ends: "a<br>" at the end of a
    // block gives "a" and one line end.
    if (lastWasBreak_ && !text_.empty() && text_.back() == u'\u2028') {
        // A break that closes its paragraph adds no line of its own.
        text_.back() = u'\n';
    } else if (!text_.empty()) {
        // Every character made a run, so the last run is that of the last character.
        emit(u'\n', styled_ ? runs_.back().second : lastAttributes_);
    }
    lastWasBreak_ = false;
    hasContent_ = onlyListPrefix_ = false;
}

ns::MutableAttributedStringPtr attributedStringFromRuns(
    std::u16string text, const std::vector<std::pair<ns::Integer, ns::AttributeRuns::Attributes>>& runs) {
    // Appended in order: linear in the number of runs, however many a page
    // of alternating styles makes; equal neighbours become one run.
    ns::AttributeRuns::Appender appender;
    ns::Integer start = 0;
    for (const auto& [end, attributes] : runs) {
        // Turns ends into lengths: ends 2 and 5 give runs of 2 and 3. Empty runs are skipped.
        if (end > start) appender.append(end - start, attributes);
        start = std::max(start, end);
    }
    // Taken before the text is moved away below.
    const auto length = static_cast<ns::Integer>(text.size());
    if (start < length) appender.append(length - start, ns::AttributeRuns::emptyAttributes());
    return std::make_shared<BuiltText>(std::move(text), appender.finish());
}

// Neither this nor finish() closes an open paragraph, so endParagraph() has to come first. Both
// move the text out and leave the paragraph state as it is, so they are the last call on a
// builder.
std::u16string HTMLTextBuilder::finishText() {
    runs_.clear();
    return std::move(text_);
}

ns::MutableAttributedStringPtr HTMLTextBuilder::finish() {
    auto text = attributedStringFromRuns(std::move(text_), runs_);
    runs_.clear();
    return text;
}

}  // namespace ui
