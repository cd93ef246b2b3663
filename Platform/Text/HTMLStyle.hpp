// The styles the HTML import computes per element: the inherited text style
// of the characters, the block style of the paragraphs, the built-in look of
// the elements, CSS declarations applied on top, and the fonts, paragraph
// styles and attribute dictionaries made from them (each made once and shared).
#pragma once

#include "Platform/Foundation/StyledText/AttributeRuns.hpp"
#include "Platform/Text/CSSStyleSheet.hpp"
#include "Platform/Text/CSSValues.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

struct HTMLTextStyle {
    std::string family;  // a family or font name the catalogue knows
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int script = 0;  // 1 superscript, -1 subscript
    bool hasColor = false;
    CSSColor color;
    bool hasBackground = false;
    CSSColor background;
    std::string link;
    bool preserveWhiteSpace = false;
    bool convertedSpace = false;  // inside the writer's span for kept blanks

    friend bool operator==(const HTMLTextStyle&, const HTMLTextStyle&) = default;
};

struct HTMLBlockStyle {
    TextAlignment alignment = TextAlignmentNatural;
    double leftIndent = 0;   // head indent
    double textIndent = 0;   // first line, relative to the head indent
    std::string listStyleType;  // empty: by depth (ul) or decimal (ol)
    bool hidden = false;     // display: none
};

// The paragraph look a block gives its paragraphs.
struct HTMLParagraphLook {
    TextAlignment alignment = TextAlignmentNatural;
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    int listLevel = -1;  // list paragraphs get tab stops for their marker
};

class HTMLStyleContext {
public:
    HTMLStyleContext(const ns::String& defaultFamily, double defaultSize);

    double defaultSize() const { return defaultSize_; }
    const HTMLTextStyle& rootStyle() const { return root_; }

    // Gives `text` and `block` the built-in look of the (lower-case) element.
    void applyElementDefaults(std::string_view element, HTMLTextStyle& text, HTMLBlockStyle& block) const;
    // Applies declarations in order; `surroundingSize` is the parent's font size.
    void applyDeclarations(const CSSDeclarations& declarations, double surroundingSize, HTMLTextStyle& text,
                           HTMLBlockStyle& block) const;
    // The first family of the list the catalogue can serve; empty when none.
    std::string familyFromList(const std::vector<std::string>& families) const;

    // Shared attribute dictionaries for a text style inside a paragraph look.
    const ns::AttributeRuns::Attributes& attributes(const HTMLTextStyle& text, const HTMLParagraphLook& look);

private:
    FontPtr font(const HTMLTextStyle& text);
    ParagraphStylePtr paragraphStyle(const HTMLParagraphLook& look);

    HTMLTextStyle root_;
    double defaultSize_;
    std::unordered_map<std::string, FontPtr> fonts_;
    std::unordered_map<std::string, ParagraphStylePtr> paragraphStyles_;
    std::unordered_map<std::string, ns::AttributeRuns::Attributes> attributes_;
    std::string key_;  // scratch
};

}  // namespace ui
