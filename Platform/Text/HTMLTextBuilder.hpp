// The text side of the HTML import: collapses white space as a browser does,
// opens and ends paragraphs, writes list prefixes, line breaks and cell
// separators, and keeps the attribute runs as it goes. The walk over the
// page tells it what each piece of text looks like.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/HTMLStyle.hpp"

#include <string>
#include <utility>
#include <vector>

namespace ui {

// Styled text made directly from finished characters and their runs (each
// the index just past its end and its attributes), without copying either.
ns::MutableAttributedStringPtr attributedStringFromRuns(
    std::u16string text, const std::vector<std::pair<ns::Integer, ns::AttributeRuns::Attributes>>& runs);

class HTMLTextBuilder {
public:
    // Without `styled`, only the characters are kept: the style context is
    // never asked for attributes and no run is made.
    explicit HTMLTextBuilder(HTMLStyleContext& context, bool styled = true) : context_(context), styled_(styled) {}

    // Characters of the page (UTF-8).
    void appendText(const char* utf8, std::size_t length, const HTMLTextStyle& style, const HTMLBlockStyle& block);
    // U+2028; a break that ends its paragraph becomes the paragraph's end instead.
    void appendLineBreak(const HTMLTextStyle& style, const HTMLBlockStyle& block);
    // A character kept as it is between table cells.
    void appendSeparator(char16_t character, const HTMLTextStyle& style, const HTMLBlockStyle& block);
    // Opens the paragraph of a list item with "\t" + marker + "\t" (nothing for an empty marker).
    void startListItem(const std::u16string& marker, int level, const HTMLTextStyle& style, const HTMLBlockStyle& block);
    // A line feed right after the start of preformatted text is not content.
    void skipNextLineFeed() { skipLineFeed_ = true; }
    // Ends the open paragraph with "\n" when it has content. At the start of
    // a block, a list item's paragraph holding only its prefix stays open.
    enum class Edge { BlockStart, BlockEnd };
    void endParagraph(Edge edge = Edge::BlockEnd);

    // Room for `units` UTF-16 units of text. A page's text is seldom longer
    // than the page's bytes; made room for at once, a long text is not
    // copied each time it outgrows its buffer, which would hold it twice.
    void reserve(std::size_t units) { text_.reserve(units); }

    // The text built so far; the builder is spent afterwards.
    ns::MutableAttributedStringPtr finish();
    // Its characters alone; the builder is spent afterwards.
    std::u16string finishText();

private:
    void startParagraph(const HTMLBlockStyle& block, int listLevel = -1);
    const ns::AttributeRuns::Attributes& attributesFor(const HTMLTextStyle& style);
    void emit(char16_t character, const ns::AttributeRuns::Attributes& attributes);
    void emitCodePoint(char32_t codePoint, const ns::AttributeRuns::Attributes& attributes);
    void flushPendingSpace();

    HTMLStyleContext& context_;
    const bool styled_;
    std::u16string text_;
    // Each run as the index just past its end and its attributes.
    std::vector<std::pair<ns::Integer, ns::AttributeRuns::Attributes>> runs_;

    HTMLParagraphLook look_;
    bool hasContent_ = false;      // the open paragraph has characters
    bool onlyListPrefix_ = false;  // ... and they are a list item's prefix
    bool skipWhitespace_ = true;   // at a line start: collapsible blanks are dropped
    bool pendingSpace_ = false;    // one collapsed blank waits for the next character
    bool lastWasBreak_ = false;
    bool skipLineFeed_ = false;
    ns::AttributeRuns::Attributes pendingAttributes_;

    // The attributes last asked for, valid while the paragraph look stays.
    HTMLTextStyle lastStyle_;
    unsigned lookVersion_ = 0;
    unsigned lastVersion_ = ~0u;
    ns::AttributeRuns::Attributes lastAttributes_;
};

}  // namespace ui
