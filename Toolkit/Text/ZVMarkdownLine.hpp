// One line of markup on its way to styled text: its characters, a flag per
// character (escaped characters never form markers; stray backslashes are
// dropped at the end) and a style number per character. Styles live in a
// table shared by every line of a text, each distinct attribute dictionary
// stored once, so the runs of a long text share a handful of dictionaries.
// Every step rewrites the line in place, so a line costs time linear in its
// length per marker kind and no allocation once the buffers have grown.
#pragma once

#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Text/Font.hpp"

#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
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

// The attribute dictionaries of the styled text being read, numbered. Equal
// dictionaries get one number, so equal numbers mean equal attributes and
// the runs built from the numbers share their dictionaries. What a marker
// does to a style is remembered, so each change is worked out once per text.
class ZVMarkdownStyles {
public:
    using StyleId = std::uint32_t;
    using Attributes = ns::AttributeRuns::Attributes;

    // Style 0 is the base attributes; headings take the base font's sizes.
    ZVMarkdownStyles(const ns::Dictionary& baseAttributes, ui::FontPtr baseFont);

    StyleId intern(const Attributes& attributes);
    const Attributes& attributes(StyleId style) const { return table_[style]; }

    // `style` with the marker kind applied; the faces and script sizes derive
    // from the font of `fontSource` (the first character the marker encloses).
    StyleId applying(StyleId style, int kind, StyleId fontSource);
    StyleId withHeading(StyleId style, int level);
    StyleId withListStyle(StyleId style);

private:
    struct Change {
        StyleId style;
        int operation;
        StyleId source;
        bool operator==(const Change&) const = default;
    };
    struct ChangeHash {
        std::size_t operator()(const Change& change) const noexcept {
            return (static_cast<std::size_t>(change.style) * 1000003u ^ static_cast<std::size_t>(change.operation)) * 1000003u ^
                   change.source;
        }
    };
    // The style `change` makes, worked out by `edit` (a callable taking the
    // dictionary to change) only the first time.
    template <typename Edit> StyleId changed(const Change& change, Edit&& edit);
    ui::FontPtr fontOf(StyleId style) const;

    std::vector<Attributes> table_;
    std::unordered_map<Change, StyleId, ChangeHash> changes_;
    ZVMarkdownFonts fonts_;
    ui::FontPtr baseFont_;
    ns::Id listStyle_;
};

class ZVMarkdownLine {
public:
    using StyleId = ZVMarkdownStyles::StyleId;

    ZVMarkdownLine() = default;
    // A line of styled text whose characters are all markup (no escapes).
    ZVMarkdownLine(const ns::AttributedString& text, ZVMarkdownStyles& styles);

    // Loads a line of markup, every character in `style`, with escapes
    // decoded in one left-to-right scan: a backslash takes the next
    // character, which is then text and never part of a marker; a backslash
    // before any other character stays until dropBackslashes().
    void loadMarkup(std::u16string_view markup, StyleId style);

    // A "# ", "## " or "### " prefix is removed and the rest of the line takes
    // the heading font. Returns the number of characters removed.
    ns::Integer removeHeadingPrefix(ZVMarkdownStyles& styles);
    // Every pair of opener and first closer after it loses its markers and
    // styles the text between. Returns the number of characters removed.
    ns::Integer convert(int kind, std::u16string_view opener, std::u16string_view closer, ZVMarkdownStyles& styles);
    ns::Integer dropBackslashes();
    // The list paragraph style over the whole line when it is a list item.
    void applyListStyle(ZVMarkdownStyles& styles);

    std::u16string_view units() const { return units_; }
    // Each stretch of equal style, in order.
    template <typename Visit> void forEachRun(Visit&& visit) const {
        for (size_t start = 0; start < styles_.size();) {
            size_t end = start + 1;
            while (end < styles_.size() && styles_[end] == styles_[start]) ++end;
            visit(static_cast<ns::Integer>(end - start), styles_[start]);
            start = end;
        }
    }
    ns::MutableAttributedString text(const ZVMarkdownStyles& styles) const;

private:
    enum Flag : std::uint8_t { Plain = 0, Escaped = 1, StrayBackslash = 2 };
    ns::Integer find(std::u16string_view needle, ns::Integer from) const;
    bool mayHold(std::u16string_view marker) const;
    // Removes the ranges (ascending, not overlapping) in place.
    void removeRanges(const std::vector<ns::Range>& ranges);
    // Every style in `range` replaced by what `change` (a callable from
    // style to style) makes of it, asked once per stretch of one style.
    template <typename Change> void restyle(ns::Range range, Change&& change);

    std::u16string units_;
    std::vector<std::uint8_t> flags_;
    std::vector<StyleId> styles_;
    std::vector<ns::Range> markers_;  // scratch of convert(), kept for its capacity
    // The characters of markers (other than letters) the line held when
    // loaded, a bit each: removing markers never adds a character, so a kind
    // whose opener or closer needs an absent one is skipped without a scan.
    std::uint8_t present_ = 0xFF;
    bool strayBackslashes_ = false;  // whether loading left any backslash to drop
};
