// One line of markup on its way to styled text: its characters, a flag per
// character (escaped characters never form markers; stray backslashes are
// dropped at the end) and the styled text of the line. Every step rebuilds
// the line once, so a line costs time linear in its length per marker kind.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Font.hpp"

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

// Marker kinds, with the codes the reader gives them.
enum ZVMarkdownKind : int {
    ZVMarkdownKindBold = 1,
    ZVMarkdownKindItalic = 2,
    ZVMarkdownKindBoldItalic = 3,
    ZVMarkdownKindUnderline = 4,
    ZVMarkdownKindStrikethrough = 8,
    ZVMarkdownKindYellow = 16,
    ZVMarkdownKindGreen = 32,
    ZVMarkdownKindBlue = 64,
    ZVMarkdownKindSubscript = 128,
    ZVMarkdownKindSuperscript = 256,
};

// Faces derived while reading, remembered per font and kind.
class ZVMarkdownFonts {
public:
    ui::FontPtr derived(const ui::Font& font, int kind);

private:
    std::map<std::pair<int, std::pair<std::u16string, double>>, ui::FontPtr> cache_;
};

class ZVMarkdownLine {
public:
    // Escapes decoded in one left-to-right scan: a backslash takes the next
    // character, which is then text and never part of a marker; a backslash
    // before any other character stays until dropBackslashes().
    static ZVMarkdownLine fromMarkup(std::u16string_view markup, const ns::Dictionary& baseAttributes);
    // A line of styled text whose characters are all markup (no escapes).
    explicit ZVMarkdownLine(ns::MutableAttributedString text);

    // A "# ", "## " or "### " prefix is removed and the rest of the line takes
    // the heading font. Returns the number of characters removed.
    ns::Integer removeHeadingPrefix(const ui::Font& baseFont);
    // Every pair of opener and first closer after it loses its markers and
    // styles the text between. Returns the number of characters removed.
    ns::Integer convert(int kind, std::u16string_view opener, std::u16string_view closer, ZVMarkdownFonts& fonts);
    ns::Integer dropBackslashes();
    // The list paragraph style over the whole line when it is a list item.
    void applyListStyle(const ns::Id& listStyle);

    const ns::MutableAttributedString& text() const { return text_; }

private:
    enum Flag : std::uint8_t { Plain = 0, Escaped = 1, StrayBackslash = 2 };
    ZVMarkdownLine(ns::MutableAttributedString text, std::vector<std::uint8_t> flags)
        : text_(std::move(text)), flags_(std::move(flags)) {}
    ns::Integer find(std::u16string_view needle, ns::Integer from) const;
    // Removes the ranges (ascending, not overlapping) from the text and flags.
    void removeRanges(const std::vector<ns::Range>& ranges);

    ns::MutableAttributedString text_;
    std::vector<std::uint8_t> flags_;
};
