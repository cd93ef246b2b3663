// The RTF export of styled text; see RTFWriter.hpp for the document's shape.
#include "Platform/Text/RTFWriter.hpp"

#include "Platform/Text/Color.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/Text/ParagraphStyle.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace ui {

namespace {

// Turns styled text into one RTF document in a single pass over its paragraphs. DocumentWriter
// builds the body first, because fonts and text colours get their table indexes as runs are met,
// and only then puts the header and the finished tables in front of it. Each run's attributes are
// reduced to a RunLook, compared with the last look written, and only the differences become
// control words before the escaped characters. With a caller's colour table, colours are looked up
// in it and none are added.
struct RGB {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};

// White and the editor's three highlight colours (alpha dropped), entries 1 to 4.
constexpr std::array<RGB, 4> kFixedColors = {{{255, 255, 255}, {232, 240, 19}, {19, 240, 19}, {19, 232, 240}}};

// Clamps first, so components outside 0 to 1 still give a byte value: 0.5 gives 127.5 and rounds
// to 128, 1.2 gives 255.
int component(double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

// Empty for a null colour or one that cannot give RGB components; callers then treat the run as
// having no such colour. Alpha is read but dropped.
std::optional<RGB> rgbOf(const ColorPtr& color) {
    double red, green, blue, alpha;
    if (!color || !color->getRed_green_blue_alpha(&red, &green, &blue, &alpha)) return std::nullopt;
    return RGB{component(red), component(green), component(blue)};
}

// The highlight entry (2 to 4) of a background colour, compared as the
// editor compares colours: by their components cut to whole 0-255 values.
int highlightEntry(const ColorPtr& color) {
    // rgbOf() rounds where cutting could give one less (239.7 becomes 240, not 239), so a
    // difference of 1 in each component still matches.
    auto rgb = rgbOf(color);
    if (!rgb) return 0;
    // Starts at 1 to pass over white, which is no highlight. Array index 1 is table entry 2, hence
    // the + 1 on return.
    for (int entry = 1; entry < 4; ++entry) {
        const RGB& fixed = kFixedColors[entry];
        if (std::abs(rgb->red - fixed.red) <= 1 && std::abs(rgb->green - fixed.green) <= 1 &&
            std::abs(rgb->blue - fixed.blue) <= 1) {
            return entry + 1;
        }
    }
    return 0;
}

// Windows-1252 bytes 0x80 to 0x9F.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Returns -1 for a character without a Windows-1252 byte. Units 0xA0 to 0xFF are their own byte;
// the table gives the rest, so U+20AC at index 0 becomes 0x80. Zeros in the table mark unassigned
// bytes, so unit 0 must not match them.
int windows1252Byte(char16_t unit) {
    if (unit >= 0xA0 && unit <= 0xFF) return unit;
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == unit && unit != 0) return 0x80 + i;
    }
    return -1;
}

// The defaults are the state a reader has before any control word: font 0, 24 half points (12
// points), no traits, default colours. written_ starts from them, so text that looks like this
// needs no words at all.
struct RunLook {
    int font = 0;
    int size = 24;  // half points
    bool bold = false, italic = false, underline = false, strikethrough = false;
    int script = 0;
    int foreground = 0;
    int background = 0;
};

// U+2028 is left out because it breaks a line inside a paragraph; escape() writes it.
bool isParagraphEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2029'; }

// Good for one write() call, since body_, fonts_, colors_ and written_ build up during it. It
// holds references to the text and a pointer to the table, so both must outlive it.
class DocumentWriter {
public:
    DocumentWriter(const ns::AttributedString& text, const RTFColorTable* table)
        : text_(text), units_(text.string().utf16()), defaultFont_(Font::fontWithName_size(u"Helvetica", 12)),
          table_(table) {}

    std::string write() {
        body_.reserve(units_.size() + 256);
        std::size_t start = 0;
        // Text ending in a paragraph mark gets no extra empty paragraph: "a\n" ends the loop at
        // start 2. Empty text writes no paragraph.
        while (start < units_.size()) {
            std::size_t end = start;
            while (end < units_.size() && !isParagraphEnd(units_[end])) ++end;
            writeParagraph(start, end, end < units_.size());
            // CR LF is one mark: the CR ended the paragraph, and stepping over the LF keeps it
            // from starting an empty one.
            if (end < units_.size() && units_[end] == u'\r' && end + 1 < units_.size() && units_[end + 1] == u'\n') ++end;
            start = end + 1;
        }
        // The header names font 0 as the default, so the table needs that entry even when no run
        // registered a font.
        if (fonts_.empty()) fonts_.push_back(u"Helvetica");
        std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
            escape(fonts_[i].utf16(), out, true);
            out += ";}";
        }
        out += "}\n{\\colortbl;";
        // The branch must match the one in colorIndex(), since the body already holds indexes into
        // whichever table is written here.
        if (table_) {
            for (const auto& entry : table_->colors) appendColor(out, RGB{entry.red, entry.green, entry.blue});
        } else {
            for (const RGB& rgb : kFixedColors) appendColor(out, rgb);
            for (const RGB& rgb : colors_) appendColor(out, rgb);
        }
        out += "}\n\\uc1\n";
        out += body_;
        out += "}\n";
        return out;
    }

private:
    static void appendColor(std::string& out, const RGB& rgb) {
        out += "\\red" + std::to_string(rgb.red) + "\\green" + std::to_string(rgb.green) + "\\blue" +
               std::to_string(rgb.blue) + ";";
    }

    // Indexes are given in order of first use and stay fixed, because body_ already refers to
    // them.
    int fontIndex(const ns::String& family) {
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            if (fonts_[i] == family) return static_cast<int>(i);
        }
        fonts_.push_back(family);
        return static_cast<int>(fonts_.size() - 1);
    }

    int colorIndex(const RGB& rgb) {
        // A fixed table is never extended. Of equal entries the first wins, and 0 stands for no
        // match.
        if (table_) {
            for (std::size_t i = 0; i < table_->colors.size(); ++i) {
                const auto& entry = table_->colors[i];
                if (RGB{entry.red, entry.green, entry.blue} == rgb) return static_cast<int>(i + 1);
            }
            return 0;
        }
        for (std::size_t i = 0; i < colors_.size(); ++i) {
            if (colors_[i] == rgb) return static_cast<int>(i + 1 + kFixedColors.size());
        }
        colors_.push_back(rgb);
        // The size after the push is the 1-based position, so the first text colour gets 1 + 4 =
        // 5, behind the four fixed entries.
        return static_cast<int>(colors_.size() + kFixedColors.size());
    }

    RunLook lookOf(const ns::Dictionary& values) {
        RunLook look;
        auto font = values.objectForKey(ns::FontAttributeName).objectAs<const Font>();
        if (!font) font = defaultFont_;
        look.font = fontIndex(font->familyName());
        // RTF sizes are whole half points: 12.25 points give 24.5 and round to 25. The minimum of
        // 1 keeps tiny sizes from becoming 0.
        look.size = std::max(1, static_cast<int>(std::lround(font->pointSize() * 2)));
        look.bold = font->symbolicTraits() & FontDescriptorTraitBold;
        look.italic = font->symbolicTraits() & FontDescriptorTraitItalic;
        look.underline = values.objectForKey(ns::UnderlineStyleAttributeName).integerValue() != 0;
        look.strikethrough = values.objectForKey(ns::StrikethroughStyleAttributeName).integerValue() != 0;
        const auto script = values.objectForKey(ns::SuperscriptAttributeName).integerValue();
        look.script = script > 0 ? 1 : script < 0 ? -1 : 0;
        if (auto rgb = rgbOf(values.objectForKey(ns::ForegroundColorAttributeName).objectAs<const Color>())) {
            look.foreground = colorIndex(*rgb);
        }
        look.background = highlightEntry(values.objectForKey(ns::BackgroundColorAttributeName).objectAs<const Color>());
        return look;
    }

    // Expects the complete look of the next characters and records it in written_. That state
    // carries over from one paragraph to the next, since "\pard" resets paragraph formatting only.
    void writeChanges(const RunLook& look) {
        std::string words;
        auto flag = [&](bool now, bool before, const char* on, const char* off) {
            if (now != before) words += now ? on : off;
        };
        if (look.font != written_.font) words += "\\f" + std::to_string(look.font);
        if (look.size != written_.size) words += "\\fs" + std::to_string(look.size);
        flag(look.bold, written_.bold, "\\b", "\\b0");
        flag(look.italic, written_.italic, "\\i", "\\i0");
        flag(look.underline, written_.underline, "\\ul", "\\ulnone");
        flag(look.strikethrough, written_.strikethrough, "\\strike", "\\strike0");
        if (look.script != written_.script) words += look.script > 0 ? "\\super" : look.script < 0 ? "\\sub" : "\\nosupersub";
        if (look.foreground != written_.foreground) words += "\\cf" + std::to_string(look.foreground);
        if (look.background != written_.background) words += backgroundWords(look.background);
        written_ = look;
        // The space ends the last control word; without it "\b" before the text "0" would read as
        // "\b0". Readers swallow it.
        if (!words.empty()) body_ += words + " ";
    }

    // The background of a run: entry 2 to 4 of the highlights, 0 for none.
    std::string backgroundWords(int background) const {
        if (!table_) return "\\cb" + std::to_string(background ? background : 1);
        if (!background) return "\\highlight0\\cb" + std::to_string(table_->plainBackgroundEntry);
        // Backgrounds 2 to 4 map to highlightEntries 0 to 2: with entries 5, 6, 7, background 3
        // gives "\cb6\highlight6".
        const std::string entry = std::to_string(table_->highlightEntries[static_cast<std::size_t>(background - 2)]);
        return "\\cb" + entry + "\\highlight" + entry;
    }

    // Writes the units from start up to end; the mark at end is written as "\par" only when
    // hasMark is set. The paragraph style is taken from the first character, or from the mark
    // itself when the paragraph is empty.
    void writeParagraph(std::size_t start, std::size_t end, bool hasMark) {
        const auto& attributesAt = [&](std::size_t index) {
            return text_.attributesAtIndex_effectiveRange(static_cast<ns::Integer>(index), nullptr);
        };
        body_ += "\\pard";
        const std::size_t styleIndex = start < units_.size() ? start : units_.size() - 1;
        if (auto style = attributesAt(styleIndex).objectForKey(ns::ParagraphStyleAttributeName).objectAs<const ParagraphStyle>()) {
            const long head = std::lround(style->headIndent() * 20);
            // RTF measures the first line from the left indent, while the style measures both from
            // the margin. In twips, 20 to the point, a head indent of 36 with a first line at 0
            // gives "\li720\fi-720".
            const long first = std::lround((style->firstLineHeadIndent() - style->headIndent()) * 20);
            if (head) body_ += "\\li" + std::to_string(head);
            if (first) body_ += "\\fi" + std::to_string(first);
            static const char* const kAlignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
            // The array is indexed by the enum value, so its order must follow left, centre,
            // right, justified. Other alignments write no word and keep the default of "\pard".
            if (style->alignment() >= TextAlignmentLeft && style->alignment() <= TextAlignmentJustified) {
                body_ += kAlignments[style->alignment()];
            }
        }
        body_ += " ";
        std::size_t index = start;
        while (index < end) {
            ns::Range range{};
            const ns::Dictionary& values = text_.attributesAtIndex_effectiveRange(static_cast<ns::Integer>(index), &range);
            writeChanges(lookOf(values));
            // An attribute run may reach past this paragraph, so it is cut at end; the next
            // paragraph picks up the remainder.
            const std::size_t runEnd = std::min(end, static_cast<std::size_t>(range.location + range.length));
            escape(std::u16string_view(units_).substr(index, runEnd - index), body_, false);
            index = runEnd;
        }
        if (hasMark) {
            // An empty paragraph has no run to carry its look, so the mark's own attributes are
            // written to keep the font and size of the blank line.
            if (start == end && end < units_.size()) writeChanges(lookOf(attributesAt(end)));
            body_ += "\\par\n";
        }
    }

    static void unicodeEscape(char16_t unit, std::string& out) {
        const int value = unit > 32767 ? static_cast<int>(unit) - 65536 : unit;
        out += "\\u" + std::to_string(value) + "?";
    }

    // With inTable set, for font names, tabs are dropped with the other control characters and
    // U+2028 becomes a numeric escape, so no "\tab" or "\line" gets into the font table.
    static void escape(std::u16string_view units, std::string& out, bool inTable) {
        for (char16_t c : units) {
            if (c == u'\\' || c == u'{' || c == u'}') out += '\\', out += static_cast<char>(c);
            else if (c == u'\t' && !inTable) out += "\\tab ";
            else if (c == u'\u2028' && !inTable) out += "\\line ";
            else if (c < 0x20) continue;
            else if (c < 0x80) out += static_cast<char>(c);
            else if (int byte = windows1252Byte(c); byte >= 0) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "\\'%02x", byte);
                out += hex;
            } else {
                unicodeEscape(c, out);
            }
        }
    }

    const ns::AttributedString& text_;
    const std::u16string& units_;
    FontPtr defaultFont_;
    std::string body_;
    std::vector<ns::String> fonts_;
    std::vector<RGB> colors_;
    const RTFColorTable* table_;
    RunLook written_;
};

}  // namespace

std::string RTFWriter::documentFromAttributedString(const ns::AttributedString& text) {
    return DocumentWriter(text, nullptr).write();
}

std::string RTFWriter::documentFromAttributedString(const ns::AttributedString& text, const RTFColorTable& table) {
    return DocumentWriter(text, &table).write();
}

}  // namespace ui
