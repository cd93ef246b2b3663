// Element looks, CSS declarations and the shared fonts, paragraph styles and
// attribute dictionaries of the HTML import.
#include "Platform/Text/HTMLStyle.hpp"

#include "Platform/Foundation/StyledText/AttributedString.hpp"
#include "Platform/Text/CSSText.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/FontCatalog.hpp"

#include <cstring>

namespace ui {

namespace {

using css::lowercase;
using css::words;

template <class T> void appendBytes(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The flag goes in front so that the key can be read in one way only, with or without components
// after it. A colour that is not set leaves its old components out: a background switched off by
// alpha 0 still has its values in the style, yet shares the entry of text without a background.
void appendColor(std::string& key, bool has, const CSSColor& color) {
    appendBytes(key, has);
    if (has) {
        appendBytes(key, color.red);
        appendBytes(key, color.green);
        appendBytes(key, color.blue);
        appendBytes(key, color.alpha);
    }
}

// Generic CSS families mapped onto catalogue families.
const char* genericFamily(const std::string& name) {
    // The comparison is exact, so the name must already be in lower case. The result is a string
    // literal that needs no freeing, or null when the name is to be looked up as a real family.
    if (name == "serif") return "Iowan Old Style";
    if (name == "sans-serif" || name == "system-ui" || name == "-apple-system") return "Helvetica";
    if (name == "monospace") return "Courier";
    return nullptr;
}

// The left value of a margin or padding shorthand (1 to 4 values).
std::optional<double> leftOfBoxShorthand(std::string_view value, double fontSize) {
    // An empty value or one of more than four parts gives nullopt, and the caller then leaves the
    // indent as it was.
    auto parts = words(value);
    if (parts.empty() || parts.size() > 4) return std::nullopt;
    // Indexed by the number of parts less one. CSS orders the values top, right, bottom, left: one
    // value serves all sides, with two or three the second is both right and left, with four the
    // last is left. So "10px 20px" gives "20px" and "1px 2px 3px 4px" gives "4px".
    static constexpr std::size_t kLeftIndex[] = {0, 1, 1, 3};
    return parseCSSLength(parts[kLeftIndex[parts.size() - 1]], fontSize);
}

}  // namespace

// The family is stored without asking the catalogue for it; if it is unknown, font() falls back to
// the system face. The size is kept a second time in defaultSize_ because headings and CSS sizes
// refer to the default, whatever size the surrounding text has.
HTMLStyleContext::HTMLStyleContext(const ns::String& defaultFamily, double defaultSize) : defaultSize_(defaultSize) {
    root_.family = defaultFamily.UTF8String();
    root_.size = defaultSize;
}

// Changes just what the element stands for and leaves the rest as passed in, which is how nested
// elements add up: an i inside a b is bold and italic. Unknown elements change nothing.
// Declarations have to be applied after this to override the built-in look.
void HTMLStyleContext::applyElementDefaults(std::string_view element, HTMLTextStyle& text, HTMLBlockStyle& block) const {
    static constexpr double kHeadingFactors[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
    if (element.size() == 2 && element[0] == 'h' && element[1] >= '1' && element[1] <= '6') {
        text.bold = true;
        // Scaled from the default size and not from text.size, so a heading inside larger text
        // does not grow with it. With a default of 12, h1 is 24 and h3 is 14.04.
        text.size = defaultSize_ * kHeadingFactors[element[1] - '1'];
        return;
    }
    if (element == "b" || element == "strong" || element == "th") text.bold = true;
    else if (element == "i" || element == "em" || element == "cite" || element == "dfn" || element == "var" ||
             element == "address")
        text.italic = true;
    else if (element == "u" || element == "ins") text.underline = true;
    else if (element == "s" || element == "strike" || element == "del") text.strikethrough = true;
    else if (element == "sup") text.script = 1;
    else if (element == "sub") text.script = -1;
    else if (element == "code" || element == "tt" || element == "kbd" || element == "samp") text.family = "Courier";
    else if (element == "pre" || element == "listing" || element == "xmp" || element == "plaintext") {
        text.family = "Courier";
        text.preserveWhiteSpace = true;
    } else if (element == "mark") {
        text.hasBackground = true;
        text.background = CSSColor{1, 1, 0, 1};
    } else if (element == "small") text.size = std::max(cCSSMinimumFontSize, text.size / 1.2);
    else if (element == "big") text.size = std::min(cCSSMaximumFontSize, text.size * 1.2);
    else if (element == "center") block.alignment = TextAlignmentCenter;
    else if (element == "blockquote" || element == "dd") block.leftIndent += 40;
}

// The generic names are tested first and in any letter case, and their replacement is returned
// without a catalogue check. Other names are returned as the page spells them. An empty result
// tells the callers to keep the family the text already has.
std::string HTMLStyleContext::familyFromList(const std::vector<std::string>& families) const {
    const auto& catalog = FontCatalog::shared();
    for (const auto& name : families) {
        if (const char* generic = genericFamily(lowercase(name))) return generic;
        const ns::String candidate(name);
        if (candidate == FontCatalog::cSystemFontFamilyName || catalog.hasFamily(candidate) ||
            catalog.faceWithName(candidate)) {
            return name;
        }
    }
    return {};
}

// Later declarations override earlier ones because they are applied in turn. A value that does not
// parse leaves the style untouched, so the inherited or built-in look shows through.
void HTMLStyleContext::applyDeclarations(const CSSDeclarations& declarations, double surroundingSize,
                                         HTMLTextStyle& text, HTMLBlockStyle& block) const {
    for (const auto& [property, value] : declarations) {
        if (property == "font") {
            // The shorthand sets slant, weight and size together, so an inherited bold ends if the
            // value does not name it. The family changes only when the catalogue can serve one of
            // the list.
            if (auto font = parseCSSFont(value, surroundingSize, defaultSize_)) {
                text.italic = font->italic;
                text.bold = font->bold;
                text.size = font->size;
                if (auto family = familyFromList(font->families); !family.empty()) text.family = family;
            }
        } else if (property == "font-family") {
            if (auto family = familyFromList(parseCSSFontFamilies(value)); !family.empty()) text.family = family;
        } else if (property == "font-size") {
            // Relative sizes are measured against the parent's size and not text.size, which may
            // already hold the element's built-in size. An h1 in 12-point text is thus not
            // enlarged twice, once as a heading and once by its own font-size.
            if (auto size = parseCSSFontSize(value, surroundingSize, defaultSize_)) text.size = *size;
        } else if (property == "font-weight") {
            if (auto bold = parseCSSFontWeightIsBold(value)) text.bold = *bold;
        } else if (property == "font-style") {
            const auto style = lowercase(value);
            if (style == "italic" || style.starts_with("oblique")) text.italic = true;
            else if (style == "normal") text.italic = false;
        } else if (property == "color") {
            if (auto color = parseCSSColor(value)) {
                text.hasColor = true;
                text.color = *color;
            }
        } else if (property == "background-color" || property == "background") {
            // The whole value is tried first, since a colour such as rgb(255, 0, 0) may contain
            // blanks and would fall apart into words. Only the background shorthand is then
            // searched word by word, and its first colour counts.
            std::optional<CSSColor> color = parseCSSColor(value);
            if (!color && property == "background") {
                for (auto part : words(value)) {
                    if ((color = parseCSSColor(part))) break;
                }
            }
            if (color) {
                // A fully transparent colour takes away an inherited background instead of adding
                // an invisible one.
                text.hasBackground = color->alpha > 0;
                text.background = *color;
            }
        } else if (property == "text-decoration" || property == "text-decoration-line") {
            bool underline = false, strikethrough = false, none = false;
            const std::string lower = lowercase(value);
            for (auto part : words(lower)) {
                if (part == "underline") underline = true;
                else if (part == "line-through") strikethrough = true;
                else if (part == "none") none = true;
            }
            // "none" clears what was inherited before the named lines are added, wherever it
            // stands in the value. Without it the lines add up: line-through inside underlined
            // text gives both.
            if (none) text.underline = text.strikethrough = false;
            text.underline = text.underline || underline;
            text.strikethrough = text.strikethrough || strikethrough;
        } else if (property == "vertical-align") {
            const auto align = lowercase(value);
            if (align == "super") text.script = 1;
            else if (align == "sub") text.script = -1;
            else if (align == "baseline") text.script = 0;
        } else if (property == "white-space") {
            const auto mode = lowercase(value);
            // Any other mode turns collapsing back on, so "normal" inside a pre behaves like
            // ordinary text.
            text.preserveWhiteSpace = mode == "pre" || mode == "pre-wrap" || mode == "break-spaces";
        } else if (property == "text-align") {
            const auto align = lowercase(value);
            if (align == "left" || align == "start") block.alignment = TextAlignmentLeft;
            else if (align == "right" || align == "end") block.alignment = TextAlignmentRight;
            else if (align == "center") block.alignment = TextAlignmentCenter;
            else if (align == "justify") block.alignment = TextAlignmentJustified;
        } else if (property == "text-indent") {
            if (auto indent = parseCSSLength(value, text.size)) block.textIndent = *indent;
        } else if (property == "margin-left" || property == "padding-left") {
            if (auto indent = parseCSSLength(value, text.size)) block.leftIndent += *indent;
        } else if (property == "margin" || property == "padding") {
            // Added to the indent so far, not put in its place: a blockquote's 40 with a left
            // margin of 10 gives 50.
            if (auto indent = leftOfBoxShorthand(value, text.size)) block.leftIndent += *indent;
        } else if (property == "list-style-type" || property == "list-style") {
            const std::string lower = lowercase(value);
            // The last word that is not a position wins, so "square inside" gives "square". A
            // value of positions alone keeps the type from before.
            for (auto part : words(lower)) {
                if (part != "inside" && part != "outside") block.listStyleType = std::string(part);
            }
        } else if (property == "display") {
            // Any value but "none" shows the block again, so a later "display: block" undoes an
            // earlier "display: none".
            block.hidden = lowercase(value) == "none";
        }
    }
}

// Underline, colours and script are no part of the key because they do not change the font. The
// bytes after the family have a fixed length, so the key needs no separator.
FontPtr HTMLStyleContext::font(const HTMLTextStyle& text) {
    key_.assign(text.family);
    appendBytes(key_, text.size);
    appendBytes(key_, text.bold);
    appendBytes(key_, text.italic);
    // The lookup inserts a null entry for a new key, and null means not made yet. The reference
    // stays valid until it is filled below, as nothing else is inserted into fonts_ in between.
    auto& cached = fonts_[key_];
    if (cached) return cached;

    const auto& catalog = FontCatalog::shared();
    const std::uint32_t traits = (text.bold ? FontDescriptorTraitBold : 0u) | (text.italic ? FontDescriptorTraitItalic : 0u);
    const ns::String name(text.family);
    const FontFace* face = nullptr;
    auto inFamily = [&](const ns::String& family) -> const FontFace* {
        // Bold italic text tries bold italic, then bold, then italic, then plain, so weight is
        // kept in preference to slant. When the family has none of these, the name is tried as
        // that of a single face.
        for (std::uint32_t wanted : {traits, traits & ~FontDescriptorTraitItalic, traits & ~FontDescriptorTraitBold, 0u}) {
            if (auto found = catalog.faceWithFamily_traits(family, wanted)) return found;
        }
        return catalog.faceWithName(family);
    };
    if (name == FontCatalog::cSystemFontFamilyName) {
        face = &catalog.systemFace(traits);
    } else if (catalog.hasFamily(name)) {
        face = inFamily(name);
    } else if (auto named = catalog.faceWithName(name)) {
        // A face asked for by its own name stays unless the text wants other traits.
        const std::uint32_t own = named->symbolicTraits & (FontDescriptorTraitBold | FontDescriptorTraitItalic);
        face = own == traits ? named : inFamily(named->familyName);
    }
    // The last resort for names the catalogue does not know and families without a usable face;
    // the font below needs a face to be made from.
    if (!face) face = &catalog.systemFace(traits);
    cached = std::make_shared<const Font>(*face, text.size);
    return cached;
}

// A look with nothing set gives null, and attributes() then leaves the paragraph style out of the
// dictionary altogether.
ParagraphStylePtr HTMLStyleContext::paragraphStyle(const HTMLParagraphLook& look) {
    if (look.alignment == TextAlignmentNatural && look.headIndent == 0 && look.firstLineHeadIndent == 0 &&
        look.listLevel < 0) {
        return nullptr;
    }
    key_.clear();
    appendBytes(key_, look.alignment);
    appendBytes(key_, look.headIndent);
    appendBytes(key_, look.firstLineHeadIndent);
    appendBytes(key_, look.listLevel);
    auto& cached = paragraphStyles_[key_];
    if (cached) return cached;
    auto style = std::make_shared<MutableParagraphStyle>();
    style->setAlignment(look.alignment);
    style->setHeadIndent(look.headIndent);
    style->setFirstLineHeadIndent(look.firstLineHeadIndent);
    // With a head indent of 36 the stops are at 11 and 36: the tab before the marker leads to 11,
    // the tab after it to 36, where the wrapped lines of the item start too.
    if (look.listLevel >= 0) {
        // The marker sits at the first stop, the text at the head indent.
        style->setTabStops({TextTab::tabWithAlignment_location_options(TextAlignmentLeft, look.headIndent - 25),
                            TextTab::tabWithAlignment_location_options(TextAlignmentLeft, look.headIndent)});
    }
    cached = style->copy();
    return cached;
}

// Equal styles get the same shared dictionary, which lets the text builder join neighbouring runs.
// The reference is to a map entry and survives later insertions. preserveWhiteSpace and
// convertedSpace are left out of the key because they affect which characters are written, not
// their attributes.
const ns::AttributeRuns::Attributes& HTMLStyleContext::attributes(const HTMLTextStyle& text,
                                                                  const HTMLParagraphLook& look) {
    // A local string and not key_, because font() and paragraphStyle() below overwrite key_. The
    // NUL ends the family, and the link can come last without a separator as everything between
    // has a length the key itself tells.
    std::string key = text.family;
    key.push_back('\0');
    appendBytes(key, text.size);
    const char flags[] = {static_cast<char>(text.bold), static_cast<char>(text.italic), static_cast<char>(text.underline),
                          static_cast<char>(text.strikethrough), static_cast<char>(text.script)};
    key.append(flags, sizeof flags);
    appendColor(key, text.hasColor, text.color);
    appendColor(key, text.hasBackground, text.background);
    appendBytes(key, look.alignment);
    appendBytes(key, look.headIndent);
    appendBytes(key, look.firstLineHeadIndent);
    appendBytes(key, look.listLevel);
    key.append(text.link);
    auto& cached = attributes_[key];
    if (cached) return cached;

    ns::Dictionary dictionary{{ns::FontAttributeName, font(text)}};
    auto color = [](const CSSColor& c) { return Color::colorWithRed_green_blue_alpha(c.red, c.green, c.blue, c.alpha); };
    if (text.hasColor) dictionary.setObject_forKey(color(text.color), ns::ForegroundColorAttributeName);
    if (text.hasBackground) dictionary.setObject_forKey(color(text.background), ns::BackgroundColorAttributeName);
    if (text.underline) dictionary.setObject_forKey(ns::Integer{1}, ns::UnderlineStyleAttributeName);
    if (text.strikethrough) dictionary.setObject_forKey(ns::Integer{1}, ns::StrikethroughStyleAttributeName);
    if (text.script != 0) dictionary.setObject_forKey(ns::Integer{text.script}, ns::SuperscriptAttributeName);
    if (!text.link.empty()) dictionary.setObject_forKey(ns::String(text.link), ns::LinkAttributeName);
    if (auto style = paragraphStyle(look)) dictionary.setObject_forKey(style, ns::ParagraphStyleAttributeName);
    cached = std::make_shared<const ns::Dictionary>(std::move(dictionary));
    return cached;
}

}  // namespace ui
