// The HTML export of styled text; see HTMLWriter.hpp for the page's shape.
#include "Platform/Text/HTMLWriter.hpp"
#include "Platform/Foundation/Text/UTF8.hpp"

#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/FontCatalog.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace ui {

namespace {

// The number with at least `decimals` decimals, more (up to four) when
// needed to give the value back exactly.
std::string cssNumber(double value, int decimals) {
    // A value that is not finite is written as 0, because "inf" or "nan" would make the CSS
    // declaration invalid.
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    // Decimals are added until the text reads back within 1e-9. With one decimal asked for, 12
    // gives "12.0" and 12.25 gives "12.25"; a third never reads back exactly and stays at
    // "0.3333".
    for (int places = decimals; places <= 4; ++places) {
        std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
        if (std::fabs(std::strtod(buffer, nullptr) - value) < 1e-9) break;
    }
    std::string text(buffer);
    // Negative zero, or a tiny negative that rounds to it, loses its sign, so equal looks give
    // equal rule text and share one class.
    if (text == "-0.0" || text == "-0.00") text.erase(0, 1);
    return text;
}

// A CSS string in single quotes; the escapes keep the style block closed.
std::string cssString(const ns::String& value) {
    std::string result = "'";
    for (char c : value.UTF8String()) {
        // The space after the hex escapes ends them; without it a following digit or a letter from
        // a to f would be read as part of the code. Every character tested is ASCII, so UTF-8
        // sequences pass through unbroken.
        if (c == '\'' || c == '\\') result += '\\', result += c;
        else if (c == '<') result += "\\3C ";
        else if (c == '>') result += "\\3E ";
        else if (c == '\n' || c == '\r') result += ' ';
        else result += c;
    }
    return result + "'";
}

// Gives an empty string when the color has no RGB components; spanClass then leaves the property
// out.
std::string cssColor(const Color& color) {
    double red, green, blue, alpha;
    if (!color.getRed_green_blue_alpha(&red, &green, &blue, &alpha)) return {};
    const double channels[] = {red * 255, green * 255, blue * 255};
    // The short hex form is used only when it loses nothing: the color is opaque and each channel
    // lies on a whole step of 255. Red 1, green 0.5, blue 0 has a green of 127.5, so it becomes
    // "rgba(255, 127.5, 0, 1)".
    bool whole = std::fabs(alpha - 1) < 1e-9;
    for (double channel : channels) whole = whole && std::fabs(channel - std::round(channel)) < 1e-6;
    char buffer[96];
    if (whole) {
        std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<int>(std::round(channels[0])),
                      static_cast<int>(std::round(channels[1])), static_cast<int>(std::round(channels[2])));
        return buffer;
    }
    return "rgba(" + cssNumber(channels[0], 0) + ", " + cssNumber(channels[1], 0) + ", " + cssNumber(channels[2], 0) +
           ", " + cssNumber(alpha, 0) + ")";
}

// Quotes need escaping only inside an attribute value, where a bare one would end it.
void appendEscaped(std::string& out, const std::string& text, bool attribute) {
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"' && attribute) out += "&quot;";
        else out += c;
    }
}

// U+2028 is absent on purpose: it breaks a line within a paragraph, and writeCharacters turns it
// into a br.
bool isParagraphEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2029'; }

// Builds one page from one text and is used once, since write() moves the result out. The body is
// written first, because that is what fills the rule lists the head then prints. The text is held
// by reference and must outlive the writer.
class PageWriter {
public:
    explicit PageWriter(const ns::AttributedString& text)
        : text_(text), units_(text.string().utf16()), defaultFont_(Font::fontWithName_size(u"Helvetica", 12)) {}

    std::string write() {
        body_.reserve(units_.size() * 2 + 4096);
        std::size_t start = 0;
        // Each paragraph runs up to its end character, which is not part of it. "a\n\nb" gives
        // three paragraphs with the middle one empty, while "a\n" gives just one; an empty text
        // gives none.
        while (start < units_.size()) {
            std::size_t end = start;
            while (end < units_.size() && !isParagraphEnd(units_[end])) ++end;
            writeParagraph(start, end);
            // "\r\n" is one paragraph end: stepping onto the "\n" here keeps it from being taken
            // for an empty paragraph of its own.
            if (end < units_.size() && units_[end] == u'\r' && end + 1 < units_.size() && units_[end + 1] == u'\n') ++end;
            start = end + 1;
        }
        std::string head =
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
            "<html>\n"
            "<head>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\n"
            "<title></title>\n"
            "<meta name=\"Generator\" content=\"Cocoa HTML Writer\">\n"
            "<style type=\"text/css\">\n";
        // The rule at index i belongs to class i + 1, matching the numbers that classOf handed
        // out.
        for (std::size_t i = 0; i < paragraphRules_.size(); ++i) {
            head += "p.p" + std::to_string(i + 1) + " {" + paragraphRules_[i] + "}\n";
        }
        for (std::size_t i = 0; i < spanRules_.size(); ++i) {
            head += "span.s" + std::to_string(i + 1) + " {" + spanRules_[i] + "}\n";
        }
        head += "</style>\n</head>\n<body>\n";
        // The head goes in front of the body in the body's own buffer, which
        // has room for it: a long page is not copied to join the two.
        body_.insert(0, head);
        body_ += "</body>\n</html>\n";
        // A member is not moved by a plain return, so without std::move the whole page would be
        // copied.
        return std::move(body_);
    }

private:
    FontPtr fontOf(const ns::Dictionary& attributes) const {
        auto font = attributes.objectForKey(ns::FontAttributeName).objectAs<const Font>();
        return font ? font : defaultFont_;
    }

    // The class number (from 1) of a rule, numbered by first use.
    static std::size_t classOf(const std::string& rule, std::vector<std::string>& rules,
                               std::unordered_map<std::string, std::size_t>& numbers) {
        // The next number is offered with the rule, and emplace ignores it when the rule is
        // already known. Different attribute dictionaries that lead to the same rule text thus
        // share a class.
        auto [found, added] = numbers.emplace(rule, rules.size() + 1);
        if (added) rules.push_back(rule);
        return found->second;
    }

    std::size_t paragraphClass(const ns::AttributeRuns::Attributes& attributes) {
        // Looked up by the dictionary's address first, so runs that share one attributes object
        // skip building the rule text again.
        if (auto found = paragraphClassByAttributes_.find(attributes.get()); found != paragraphClassByAttributes_.end()) {
            return found->second;
        }
        const FontPtr font = fontOf(*attributes);
        double head = 0, first = 0;
        TextAlignment alignment = TextAlignmentNatural;
        if (auto style = attributes->objectForKey(ns::ParagraphStyleAttributeName).objectAs<const ParagraphStyle>()) {
            head = style->headIndent();
            first = style->firstLineHeadIndent();
            alignment = style->alignment();
        }
        std::string rule = "margin: 0.0px 0.0px 0.0px " + cssNumber(head, 1) + "px; ";
        static const char* const kAlignments[] = {"left", "center", "right", "justify"};
        // The table is indexed by the alignment's value, so its order must follow the enum's. An
        // alignment outside this range writes no text-align at all.
        if (alignment >= TextAlignmentLeft && alignment <= TextAlignmentJustified) {
            rule += std::string("text-align: ") + kAlignments[alignment] + "; ";
        }
        // CSS measures text-indent from the margin, not from the page edge. A head indent of 36
        // with a first line at 18 gives a margin of 36.0px and a text-indent of -18.0px.
        if (first != head) rule += "text-indent: " + cssNumber(first - head, 1) + "px; ";
        rule += "font: " + cssNumber(font->pointSize(), 1) + "px " + cssString(font->familyName());
        const std::size_t number = classOf(rule, paragraphRules_, paragraphNumbers_);
        paragraphClassByAttributes_.emplace(attributes.get(), number);
        return number;
    }

    // The name the import resolves back to this face: the family when the
    // face is the family's own for its traits, else the face's own name.
    static ns::String fontFamilyName(const Font& font) {
        // Only bold and italic count, as these are the traits that font-weight and font-style
        // carry in the rule.
        const std::uint32_t traits = font.symbolicTraits() & (FontDescriptorTraitBold | FontDescriptorTraitItalic);
        const FontFace* own = FontCatalog::shared().faceWithFamily_traits(font.familyName(), traits);
        return own && own->fontName == font.fontName() ? font.familyName() : font.fontName();
    }

    // The font's part of a span rule, made once per font object (texts
    // share their font objects widely, so this spares most of the work).
    const std::string& fontRule(const Font& font) {
        // An empty entry means the rule is not made yet, since a finished one starts with
        // "font-family". The returned reference stays valid as the map grows, because
        // unordered_map does not move its elements.
        auto& rule = fontRules_[&font];
        if (!rule.empty()) return rule;
        const bool bold = font.symbolicTraits() & FontDescriptorTraitBold;
        const bool italic = font.symbolicTraits() & FontDescriptorTraitItalic;
        // At least two decimals are written: 12 points become 9.00pt, and 12.5 points become
        // 9.375pt.
        rule = "font-family: " + cssString(fontFamilyName(font)) + "; font-weight: " + (bold ? "bold" : "normal") +
               "; font-style: " + (italic ? "italic" : "normal") + "; font-size: " +
               cssNumber(font.pointSize() * 0.75, 2) + "pt";
        return rule;
    }

    const std::string& colorText(const ColorPtr& color) {
        // Here the insertion flag decides, not emptiness as in fontRule, because an empty text is
        // a valid result for a color without RGB components and is kept too.
        auto [found, added] = colorTexts_.try_emplace(color.get());
        if (added) found->second = cssColor(*color);
        return found->second;
    }

    std::size_t spanClass(const ns::AttributeRuns::Attributes& attributes) {
        if (auto found = spanClassByAttributes_.find(attributes.get()); found != spanClassByAttributes_.end()) {
            return found->second;
        }
        const ns::Dictionary& values = *attributes;
        // A copy, so that the additions below do not end up in the cached font rule.
        std::string rule = fontRule(*fontOf(values));
        if (auto color = values.objectForKey(ns::ForegroundColorAttributeName).objectAs<const Color>()) {
            if (const auto& css = colorText(color); !css.empty()) rule += "; color: " + css;
        }
        if (auto color = values.objectForKey(ns::BackgroundColorAttributeName).objectAs<const Color>()) {
            if (const auto& css = colorText(color); !css.empty()) rule += "; background-color: " + css;
        }
        const bool underline = values.objectForKey(ns::UnderlineStyleAttributeName).integerValue() != 0;
        const bool strikethrough = values.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0;
        // Both lines go into a single declaration, because a second text-decoration in the same
        // rule would replace the first.
        if (underline || strikethrough) {
            rule += std::string("; text-decoration: ") +
                    (underline && strikethrough ? "underline line-through" : underline ? "underline" : "line-through");
        }
        // Only the sign survives: a superscript of 2 is written just like 1.
        if (const auto script = values.objectForKey(ns::SuperscriptAttributeName).integerValue(); script != 0) {
            rule += script > 0 ? "; vertical-align: super" : "; vertical-align: sub";
        }
        const std::size_t number = classOf(rule, spanRules_, spanNumbers_);
        spanClassByAttributes_.emplace(attributes.get(), number);
        return number;
    }

    // An empty result means no link, which is how writeParagraph reads it.
    static std::string linkOf(const ns::Dictionary& attributes) {
        const ns::Id link = attributes.objectForKey(ns::LinkAttributeName);
        if (link.isNil()) return {};
        if (auto text = link.string()) return text->UTF8String();
        return link.description().UTF8String();
    }

    // Tells whether HTML would drop this blank: at a paragraph edge, beside a line break or after
    // another blank. In "a  b" the first blank stays plain and the second is kept. The edge tests
    // come before the neighbor reads, so neither index leaves the paragraph.
    bool keepsBlank(std::size_t i, std::size_t start, std::size_t end) const {
        return i == start || units_[i - 1] == u' ' || units_[i - 1] == u'\u2028' || i + 1 == end ||
               units_[i + 1] == u'\u2028';
    }

    // from and to bound the run being written, start and end its paragraph; blanks are judged
    // against the paragraph, so a change of style does not count as an edge.
    void writeCharacters(std::size_t from, std::size_t to, std::size_t start, std::size_t end) {
        for (std::size_t i = from; i < to; ++i) {
            const char16_t c = units_[i];
            switch (c) {
            case u'&': body_ += "&amp;"; continue;
            case u'<': body_ += "&lt;"; continue;
            case u'>': body_ += "&gt;"; continue;
            case u'\t': body_ += "<span style=\"white-space:pre\">\t</span>"; continue;
            case u'\u2028': body_ += "<br>"; continue;
            case u' ':
                if (keepsBlank(i, start, end)) body_ += "<span class=\"Apple-converted-space\">\u00A0</span>";
                else body_ += ' ';
                continue;
            default: break;
            }
            // A surrogate pair is joined and its second half skipped: D83D DE00 becomes 0x10000 +
            // 0xF400 + 0x200 = U+1F600. A half without its partner is replaced below, as it has no
            // valid UTF-8 form.
            char32_t codePoint = c;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < to && units_[i + 1] >= 0xDC00 && units_[i + 1] <= 0xDFFF) {
                codePoint = 0x10000 + ((c - 0xD800) << 10) + (units_[i + 1] - 0xDC00);
                ++i;
            } else if ((c >= 0xD800 && c <= 0xDFFF) || (c < 0x20) || c == 0x7F || c == 0xFFFE || c == 0xFFFF) {
                // Characters no HTML or XHTML page may hold.
                codePoint = 0xFFFD;
            }
            ns::utf8::append(body_, codePoint);
        }
    }

    void writeParagraph(std::size_t start, std::size_t end) {
        const std::size_t styleIndex = start < units_.size() ? start : units_.size() - 1;
        // The first character's attributes decide the look of the whole paragraph. For an empty
        // paragraph that character is its own end mark.
        const auto first = text_.runs().runAtIndex(static_cast<ns::Integer>(styleIndex));
        body_ += "<p class=\"p" + std::to_string(paragraphClass(first.attributes)) + "\">";
        // Returning here also protects the look at units_[end - 1] further down, which would
        // otherwise read a character of the paragraph before.
        if (start == end) {
            body_ += "<br></p>\n";
            return;
        }
        // Zero stands for no open span, as class numbers start at 1.
        std::size_t openSpan = 0;
        std::string openLink;
        text_.runs().forEachRun(ns::MakeRange(static_cast<ns::Integer>(start), static_cast<ns::Integer>(end - start)),
                                [&](const ns::AttributeRuns::Run& run) {
            // A run can reach beyond this paragraph, so it is clipped: a run over 0 to 20 in a
            // paragraph over 5 to 12 writes only 5 to 12.
            const std::size_t from = std::max<std::size_t>(start, static_cast<std::size_t>(run.range.location));
            const std::size_t to = std::min<std::size_t>(end, static_cast<std::size_t>(run.range.location + run.range.length));
            const std::size_t span = spanClass(run.attributes);
            const std::string link = linkOf(*run.attributes);
            // Neighboring runs with the same class and link continue in the open tags. The link
            // sits inside the span, so it is closed first and opened again after a span change,
            // even when its target stays the same.
            if (span != openSpan || link != openLink) {
                if (!openLink.empty()) body_ += "</a>";
                if (span != openSpan) {
                    if (openSpan) body_ += "</span>";
                    body_ += "<span class=\"s" + std::to_string(span) + "\">";
                    openSpan = span;
                }
                if (!link.empty()) {
                    body_ += "<a href=\"";
                    appendEscaped(body_, link, true);
                    body_ += "\">";
                }
                openLink = link;
            }
            writeCharacters(from, to, start, end);
            return true;
        });
        // A break that ends the paragraph needs a second one to show.
        if (units_[end - 1] == u'\u2028') body_ += "<br>";
        // Inner tag first, to keep the nesting well-formed.
        if (!openLink.empty()) body_ += "</a>";
        if (openSpan) body_ += "</span>";
        body_ += "</p>\n";
    }

    const ns::AttributedString& text_;
    const std::u16string& units_;
    FontPtr defaultFont_;
    std::string body_;
    // The lists keep the rules in order of first use for the head; the maps below find a rule's
    // number by its text.
    std::vector<std::string> paragraphRules_, spanRules_;
    std::unordered_map<std::string, std::size_t> paragraphNumbers_, spanNumbers_;
    std::unordered_map<const ns::Dictionary*, std::size_t> paragraphClassByAttributes_, spanClassByAttributes_;
    // Keyed by objects the text holds, so they live as long as the writer.
    std::unordered_map<const Font*, std::string> fontRules_;
    std::unordered_map<const Color*, std::string> colorTexts_;
};

}  // namespace

std::string HTMLWriter::pageFromAttributedString(const ns::AttributedString& text) {
    return PageWriter(text).write();
}

}  // namespace ui
