// The RTF import; see RTFReader.hpp. One pass over the tokens with a stack of
// group states; the characters of a paragraph keep their text style until
// the paragraph ends, when its look (indents, alignment) is known and the
// attribute dictionaries are made by the HTML import's style context.
#include "Platform/Text/RTFReader.hpp"

#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Text/HTMLStyle.hpp"
#include "Platform/Text/HTMLTextBuilder.hpp"
#include "Platform/Text/RTFTokenizer.hpp"
#include "Platform/Text/StyledTextDocument.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Turns RTF bytes into plain characters or an attributed string. RTFReader checks length and
// signature, then a Reader makes one pass: readAll pulls tokens, gathers text bytes in
// pendingBytes_ and flushes them through decode, emit and append before a brace or control token
// can change the group state. Braces save and restore state_, whose destination decides whether
// bytes become text, font names, colour entries or nothing. In a styled read, append records style
// runs for the open paragraph, and endParagraph combines them with the paragraph's look into the
// attribute runs returned with the text.
enum class Destination { Text, FontTable, ColorTable, Skip };

// Everything a closing brace undoes. An opening brace pushes a copy and leaves the current values
// in force, so a nested group inherits them. Tables and the document's encoding lie outside it and
// outlive the group that set them.
struct GroupState {
    Destination destination = Destination::Text;
    int font = -1;  // index in the font table, -1 the document's default
    double size = 12;
    bool bold = false, italic = false, underline = false, strikethrough = false;
    // 1 is superscript, -1 subscript, 0 the baseline.
    int script = 0;
    int foreground = -1;  // index in the colour table, -1 none
    int background = -1;
    int unicodeSkip = 1;
    TextAlignment alignment = TextAlignmentNatural;
    int leftIndent = 0, firstIndent = 0;  // twips
    int listLevel = -1;
};

struct FontEntry {
    // Holds raw bytes in the font's encoding while the entry is being read, and UTF-8 once
    // endFontEntry has run.
    std::string name;
    ns::StringEncoding encoding = ns::WindowsCP1252StringEncoding;
    bool hasEncoding = false;
};

// An unlisted code page gives no value, and the caller then keeps the document encoding it already
// has.
std::optional<ns::StringEncoding> encodingOfCodePage(int codePage) {
    switch (codePage) {
    case 1250: return ns::WindowsCP1250StringEncoding;
    case 1251: return ns::WindowsCP1251StringEncoding;
    case 1252: return ns::WindowsCP1252StringEncoding;
    case 1253: return ns::WindowsCP1253StringEncoding;
    case 1254: return ns::WindowsCP1254StringEncoding;
    case 932: return ns::ShiftJISStringEncoding;
    case 10000: return ns::MacOSRomanStringEncoding;
    default: return std::nullopt;
    }
}

// An unlisted charset gives no value, so the font entry keeps hasEncoding false and its text is
// read in the document's encoding.
std::optional<ns::StringEncoding> encodingOfCharset(int charset) {
    switch (charset) {
    case 0: return ns::WindowsCP1252StringEncoding;
    case 77: return ns::MacOSRomanStringEncoding;
    case 128: return ns::ShiftJISStringEncoding;
    case 161: return ns::WindowsCP1253StringEncoding;
    case 162: return ns::WindowsCP1254StringEncoding;
    case 204: return ns::WindowsCP1251StringEncoding;
    case 238: return ns::WindowsCP1250StringEncoding;
    default: return std::nullopt;
    }
}

// Never fails: bytes the encoding does not define become U+FFFD.
std::u16string decode(const std::string& bytes, ns::StringEncoding encoding) {
    // The whole run is tried first because a Shift JIS character may take two bytes. Only if that
    // fails is each byte decoded alone, so one bad byte does not cost the rest of the run.
    if (auto whole = ns::String::stringWithData_encoding(ns::Data::fromString(bytes), encoding)) return whole->utf16();
    std::u16string out;
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) < 0x80) out.push_back(static_cast<char16_t>(byte));
        else if (auto one = ns::String::stringWithData_encoding(ns::Data::fromString(std::string(1, byte)), encoding))
            out += one->utf16();
        else out.push_back(u'\uFFFD');
    }
    return out;
}

const std::unordered_set<std::string_view>& skippedDestinations() {
    // The views point at string literals, which live as long as the program, and a token's word
    // can be looked up without making a string.
    static const std::unordered_set<std::string_view> names = {
        "stylesheet", "info", "pict", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "footnote", "annotation", "object", "shppict", "nonshppict", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
        "generator", "fldinst", "author", "title", "subject", "keywords", "comment", "operator", "doccomm",
        "private", "xe", "tc", "txe", "rxe", "atnid", "atnauthor", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
        "aftnsepc", "aftncn", "bkmkstart", "bkmkend", "field_inst", "pgdsctbl", "userprops", "docvar", "template"};
    return names;
}

class Reader {
public:
    // Without `styled`, only the characters are kept: no style is made for them.
    Reader(const RTFReaderOptions& options, std::string_view bytes, bool styled)
        : options_(options), styled_(styled), tokens_(bytes), context_(options.defaultFontFamily, options.defaultFontSize) {
        // base_ is what \plain returns to, so the clamped default size belongs here as well as in
        // the first state.
        base_.size = std::clamp(options.defaultFontSize, cCSSMinimumFontSize, cCSSMaximumFontSize);
        state_ = base_;
        // Every character comes of at least one byte (a code page's double
        // byte, an escape of several, makes one): room made at once, which a
        // long text only touches as it fills it, is never copied to grow.
        text_.reserve(bytes.size());
    }

    // Call once for each Reader: the text is moved out and the token stream is used up.
    ns::MutableAttributedStringPtr run(ns::ErrorPtr* error) {
        if (!readAll(error)) return nullptr;
        return attributedStringFromRuns(std::move(text_), runs_);
    }

    // The characters alone.
    std::optional<std::u16string> runText(ns::ErrorPtr* error) {
        if (!readAll(error)) return std::nullopt;
        return std::move(text_);
    }

private:
    bool readAll(ns::ErrorPtr* error) {
        std::vector<GroupState> stack;
        bool opened = false;
        for (RTFToken token = tokens_.next(); token.kind != RTFToken::Kind::End; token = tokens_.next()) {
            switch (token.kind) {
            case RTFToken::Kind::GroupOpen:
                // Checked before the push, so the stack never holds more than maximumGroupDepth
                // states.
                if (static_cast<int>(stack.size()) >= options_.maximumGroupDepth) {
                    return fail(error, cRTFReaderErrorTooDeep,
                                "groups nested deeper than " + std::to_string(options_.maximumGroupDepth) +
                                    " at byte " + std::to_string(token.offset));
                }
                // The bytes gathered so far belong to the state before the brace. Decoding them
                // later could use another font's encoding or style.
                flushBytes();
                stack.push_back(state_);
                opened = true;
                break;
            case RTFToken::Kind::GroupClose:
                if (stack.empty()) return fail(error, cRTFReaderErrorUnbalanced, "unbalanced braces at byte " + std::to_string(token.offset));
                flushBytes();
                // Finishes a font entry whose group closes without a semicolon. It must run before
                // state_ is restored, since the destination is read from it.
                if (state_.destination == Destination::FontTable) endFontEntry();
                state_ = stack.back();
                stack.pop_back();
                // The restored state may differ in font, size or colour, so the cached style_ can
                // no longer be relied on.
                styleChanged_ = true;
                break;
            case RTFToken::Kind::ControlWord: flushBytes(); controlWord(token); break;
            case RTFToken::Kind::ControlSymbol: flushBytes(); controlSymbol(token.symbol); break;
            // Hex bytes join the same buffer as plain text, so a double-byte character written as
            // two escapes, such as \'82\'a0 in Shift JIS, is decoded as one.
            case RTFToken::Kind::HexByte: addByte(static_cast<char>(token.byte)); break;
            case RTFToken::Kind::Text:
                // The bulk append is only for text free of NUL bytes; addByte drops those one by
                // one and also serves the tables.
                if (state_.destination == Destination::Text && token.word.find('\0') == std::string_view::npos) {
                    pendingBytes_.append(token.word);  // what addByte does with each, at once
                } else {
                    for (char c : token.word) addByte(c);
                }
                break;
            case RTFToken::Kind::Binary:
            case RTFToken::Kind::End: break;
            }
            // Stands outside the switch, so this break leaves the token loop. opened keeps it from
            // ending the loop before the first brace.
            if (opened && stack.empty()) break;  // the document's group is closed; what follows is not read
        }
        // Input that ended inside a group is an error, even though its text was read.
        if (!stack.empty()) {
            return fail(error, cRTFReaderErrorUnbalanced, "unbalanced braces at byte " + std::to_string(tokens_.position()));
        }
        flushBytes();
        // Text that does not end in a newline still has its runs in paragraphRuns_; without this
        // call they would not reach runs_.
        endParagraph();
        return true;
    }

    static bool fail(ns::ErrorPtr* error, ns::Integer code, const std::string& message) {
        if (error) *error = ns::Error::errorWithDomain_code_message(cRTFReaderErrorDomain, code, ns::String(message));
        return false;
    }

    // --- characters

    ns::StringEncoding textEncoding() const {
        // The current font's charset wins over the document's code page. With \f2 declared as
        // charset 204, bytes are read as Windows-1251 even after \ansicpg1252. A font missing from
        // the table, or without a known charset, falls back to the document.
        if (auto found = fonts_.find(state_.font < 0 ? defaultFont_ : state_.font); found != fonts_.end()) {
            if (found->second.hasEncoding) return found->second.encoding;
        }
        return documentEncoding_;
    }

    void addByte(char c) {
        if (c == '\0') return;
        if (state_.destination == Destination::Skip) return;
        if (state_.destination == Destination::ColorTable) {
            // In the colour table a semicolon is the only byte that matters: it closes an entry,
            // while spaces and line ends are ignored.
            if (c == ';') endColorEntry();
            return;
        }
        if (state_.destination == Destination::FontTable) {
            // Name bytes are gathered undecoded; a semicolon ends the name, and bytes after it are
            // dropped until the next \f opens an entry.
            if (c == ';') endFontEntry();
            else if (currentFontEntry_ >= 0) fonts_[currentFontEntry_].name.push_back(c);
            return;
        }
        pendingBytes_.push_back(c);
    }

    void flushBytes() {
        if (pendingBytes_.empty()) return;
        const bool ascii = std::all_of(pendingBytes_.begin(), pendingBytes_.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // A pending high surrogate rules out the shortcut, because emit must first replace it with
        // U+FFFD when ASCII follows.
        if (ascii && !styled_ && !pendingHigh_ && state_.destination == Destination::Text) {
            // What emit does with each: ASCII is no surrogate, and no style is kept.
            text_.append(pendingBytes_.begin(), pendingBytes_.end());
            pendingBytes_.clear();
            return;
        }
        const std::u16string units = ascii ? std::u16string(pendingBytes_.begin(), pendingBytes_.end())
                                           : decode(pendingBytes_, textEncoding());
        pendingBytes_.clear();
        for (char16_t unit : units) emit(unit);
    }

    void emit(char16_t unit) {
        if (state_.destination != Destination::Text) return;
        if (pendingHigh_) {
            const char16_t high = pendingHigh_;
            pendingHigh_ = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                append(high);
                append(unit);
                return;
            }
            append(u'\uFFFD');
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            pendingHigh_ = unit;
            return;
        }
        // A low surrogate that reaches this point had no high one before it.
        if (unit >= 0xDC00 && unit <= 0xDFFF) unit = u'\uFFFD';
        append(unit);
    }

    void append(char16_t unit) {
        if (!styled_) {
            text_.push_back(unit);
            return;
        }
        // The style is made again only after a control word or a group's end.
        if (styleChanged_) {
            style_ = textStyle();
            styleChanged_ = false;
        }
        text_.push_back(unit);
        const auto end = static_cast<ns::Integer>(text_.size());
        // Extends the last run while the style stays equal, so control words that change nothing
        // do not split it. Two plain characters and a bold one give runs ending at 2 and 3.
        if (!paragraphRuns_.empty() && paragraphRuns_.back().second == style_) paragraphRuns_.back().first = end;
        else paragraphRuns_.emplace_back(end, style_);
        // The newline is already in text_ and in a run, so it takes the attributes of the
        // paragraph it ends. The line separator from \line does not end the paragraph.
        if (unit == u'\n') endParagraph();
    }

    // An index outside the table or an empty entry gives no colour, except that index 0 can stand
    // for the default CSSColor. A negative index means no colour was chosen and is never turned
    // into black.
    std::optional<CSSColor> colorAt(int index, bool zeroIsBlack) const {
        if (index < 0) return std::nullopt;
        if (index < static_cast<int>(colors_.size()) && colors_[index]) return colors_[index];
        if (index == 0 && zeroIsBlack) return CSSColor{};
        return std::nullopt;
    }

    HTMLTextStyle textStyle() const {
        HTMLTextStyle style;
        const auto found = fonts_.find(state_.font < 0 ? defaultFont_ : state_.font);
        style.family = found != fonts_.end() && !found->second.name.empty() ? found->second.name
                                                                            : options_.defaultFontFamily.UTF8String();
        style.size = state_.size;
        style.bold = state_.bold;
        style.italic = state_.italic;
        style.underline = state_.underline;
        style.strikethrough = state_.strikethrough;
        style.script = state_.script;
        if (auto color = colorAt(state_.foreground, true)) style.hasColor = true, style.color = *color;
        // Background 0 means none, so \highlight0 turns highlighting off even if entry 0 of the
        // table has a colour.
        if (state_.background > 0) {
            if (auto color = colorAt(state_.background, false)) style.hasBackground = true, style.background = *color;
        }
        return style;
    }

    // Paragraph settings are read from state_ at this moment, so a \qc in the middle of a
    // paragraph applies to all of its runs.
    void endParagraph() {
        if (!styled_) return;
        HTMLParagraphLook look;
        look.alignment = state_.alignment;
        // Twenty twips make a point. The first line's indent is relative to the left one: \li720
        // with \fi-360 gives 36 pt for the body and 18 pt for the first line. Negative results
        // become 0.
        look.headIndent = std::max(0.0, state_.leftIndent / 20.0);
        look.firstLineHeadIndent = std::max(0.0, (state_.leftIndent + state_.firstIndent) / 20.0);
        look.listLevel = state_.listLevel;
        for (const auto& [end, style] : paragraphRuns_) {
            const auto& attributes = context_.attributes(style, look);
            // Neighbouring paragraphs with equal attributes share one run, which keeps runs_
            // short.
            if (!runs_.empty() && runs_.back().second == attributes) runs_.back().first = end;
            else runs_.emplace_back(end, attributes);
        }
        paragraphRuns_.clear();
    }

    // --- tables

    void endFontEntry() {
        // Reached from a semicolon, the next \f and the group's end. The reset to -1 below makes a
        // repeated call do nothing; otherwise a name already in UTF-8 would be decoded again.
        if (currentFontEntry_ < 0) return;
        FontEntry& entry = fonts_[currentFontEntry_];
        const std::u16string name = decode(entry.name, entry.hasEncoding ? entry.encoding : documentEncoding_);
        entry.name = ns::String(name).UTF8String();
        while (!entry.name.empty() && entry.name.back() == ' ') entry.name.pop_back();
        currentFontEntry_ = -1;
    }

    void endColorEntry() {
        // An entry's index is its place in the table, so an empty one must be stored too. In
        // {\colortbl;\red255;} entry 0 has no colour and entry 1 is red.
        colors_.push_back(colorHasComponent_ ? std::optional<CSSColor>(pendingColor_) : std::nullopt);
        pendingColor_ = CSSColor{};
        colorHasComponent_ = false;
    }

    // --- control words

    void controlSymbol(char symbol) {
        switch (symbol) {
        // Skips the rest of the group whatever word follows; the closing brace brings the old
        // destination back.
        case '*': state_.destination = Destination::Skip; break;
        case '\n': emit(u'\n'); break;
        case '~': emit(u'\u00A0'); break;
        case '-': emit(u'\u00AD'); break;
        case '_': emit(u'\u2011'); break;
        // An escaped brace or backslash is an ordinary byte here, so it goes through addByte and
        // can also be part of a font name.
        case '\\': case '{': case '}': addByte(symbol); flushBytes(); break;
        case '\t': emit(u'\t'); break;
        default: break;
        }
    }

    void controlWord(const RTFToken& token) {
        styleChanged_ = true;
        const std::string_view word = token.word;
        const int value = token.parameter;
        const bool on = !token.hasParameter || value != 0;
        // Comes before the destination words, so a font or colour table inside a skipped group
        // cannot switch reading on again.
        if (state_.destination == Destination::Skip) return;
        if (skippedDestinations().count(word)) {
            state_.destination = Destination::Skip;
            return;
        }
        if (word == "fonttbl") { state_.destination = Destination::FontTable; return; }
        if (word == "colortbl") { state_.destination = Destination::ColorTable; colors_.clear(); return; }
        if (state_.destination == Destination::FontTable) {
            if (word == "f") {
                // Closes an entry left open without a semicolon before the new index replaces it.
                // A number declared twice starts again from an empty entry.
                endFontEntry();
                currentFontEntry_ = value;
                fonts_[value] = FontEntry{};
            } else if (word == "fcharset" && currentFontEntry_ >= 0) {
                if (auto encoding = encodingOfCharset(value)) {
                    fonts_[currentFontEntry_].encoding = *encoding;
                    fonts_[currentFontEntry_].hasEncoding = true;
                }
            }
            return;
        }
        if (state_.destination == Destination::ColorTable) {
            // Maps 0 to 255 onto 0 to 1, with values outside pulled to the nearest end. Components
            // not named keep the default of CSSColor.
            const double component = std::clamp(value, 0, 255) / 255.0;
            if (word == "red") pendingColor_.red = component, colorHasComponent_ = true;
            else if (word == "green") pendingColor_.green = component, colorHasComponent_ = true;
            else if (word == "blue") pendingColor_.blue = component, colorHasComponent_ = true;
            return;
        }
        characterOrParagraphWord(word, token.hasParameter, value, on);
    }

    void characterOrParagraphWord(std::string_view word, bool hasParameter, int value, bool on) {
        if (word == "par") emit(u'\n');
        else if (word == "line") emit(u'\u2028');
        else if (word == "tab") emit(u'\t');
        else if (word == "emdash") emit(u'\u2014');
        else if (word == "endash") emit(u'\u2013');
        else if (word == "lquote") emit(u'\u2018');
        else if (word == "rquote") emit(u'\u2019');
        else if (word == "ldblquote") emit(u'\u201C');
        else if (word == "rdblquote") emit(u'\u201D');
        else if (word == "bullet") emit(u'\u2022');
        else if (word == "emspace") emit(u'\u2003');
        else if (word == "enspace") emit(u'\u2002');
        else if (word == "u" && hasParameter) {
            // Values above 32767 are usually written as negative 16-bit numbers: -3913 plus 65536
            // is 61623, or U+F0B7.
            emit(static_cast<char16_t>(value < 0 ? value + 65536 : value));
            // Drops the substitute characters meant for readers without Unicode, which would
            // otherwise appear after the real one.
            tokens_.skipUnicodeFallback(state_.unicodeSkip);
        } else if (word == "uc") state_.unicodeSkip = std::clamp(value, 0, 8);
        else if (word == "ansicpg") {
            if (auto encoding = encodingOfCodePage(value)) documentEncoding_ = *encoding;
        } else if (word == "mac") documentEncoding_ = ns::MacOSRomanStringEncoding;
        else if (word == "deff") defaultFont_ = value;
        else if (word == "plain") {
            // \plain resets character formatting only. The destination, the fallback count and the
            // paragraph settings are carried over, since base_ would overwrite them.
            const GroupState kept = state_;
            state_ = base_;
            state_.destination = kept.destination;
            state_.unicodeSkip = kept.unicodeSkip;
            state_.alignment = kept.alignment;
            state_.leftIndent = kept.leftIndent;
            state_.firstIndent = kept.firstIndent;
            state_.listLevel = kept.listLevel;
        } else if (word == "b") state_.bold = on;
        else if (word == "i") state_.italic = on;
        else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw") state_.underline = on;
        else if (word == "ulnone") state_.underline = false;
        else if (word == "strike" || word == "striked") state_.strikethrough = on;
        else if (word == "fs") state_.size = std::clamp(hasParameter ? value / 2.0 : 12.0, cCSSMinimumFontSize, cCSSMaximumFontSize);
        else if (word == "f") state_.font = fonts_.count(value) ? value : -1;
        else if (word == "cf") state_.foreground = value;
        else if (word == "cb" || word == "highlight" || word == "chcbpat") state_.background = value;
        else if (word == "super") state_.script = on ? 1 : 0;
        else if (word == "sub") state_.script = on ? -1 : 0;
        else if (word == "nosupersub") state_.script = 0;
        else if (word == "up") state_.script = (!hasParameter || value > 0) ? 1 : 0;
        else if (word == "dn") state_.script = (!hasParameter || value > 0) ? -1 : 0;
        else if (word == "pard") {
            state_.alignment = TextAlignmentNatural;
            state_.leftIndent = state_.firstIndent = 0;
            state_.listLevel = -1;
        } else if (word == "li") state_.leftIndent = std::clamp(value, -31680, 31680);
        else if (word == "fi") state_.firstIndent = std::clamp(value, -31680, 31680);
        else if (word == "ql") state_.alignment = TextAlignmentLeft;
        else if (word == "qc") state_.alignment = TextAlignmentCenter;
        else if (word == "qr") state_.alignment = TextAlignmentRight;
        else if (word == "qj") state_.alignment = TextAlignmentJustified;
        else if (word == "ilvl") state_.listLevel = std::clamp(value, 0, 20);
        else if (word == "ls" && state_.listLevel < 0) state_.listLevel = 0;
    }

    // Held by reference, so the options must outlive the Reader.
    const RTFReaderOptions& options_;
    const bool styled_;
    RTFTokenizer tokens_;
    HTMLStyleContext context_;
    GroupState base_;
    GroupState state_;
    ns::StringEncoding documentEncoding_ = ns::WindowsCP1252StringEncoding;
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    int currentFontEntry_ = -1;
    std::vector<std::optional<CSSColor>> colors_;
    CSSColor pendingColor_;
    bool colorHasComponent_ = false;
    std::string pendingBytes_;
    char16_t pendingHigh_ = 0;
    HTMLTextStyle style_;
    // Starts true so that the first character appended builds style_.
    bool styleChanged_ = true;
    std::u16string text_;
    // The number in each pair is the end offset in text_, not a length; a run starts where the one
    // before it ended. runs_ uses the same form.
    std::vector<std::pair<ns::Integer, HTMLTextStyle>> paragraphRuns_;
    std::vector<std::pair<ns::Integer, ns::AttributeRuns::Attributes>> runs_;
};

}  // namespace

bool RTFReader::readable(std::string_view bytes, ns::ErrorPtr* error) const {
    if (bytes.size() > options_.maximumInputLength) {
        if (error) *error = ns::Error::errorWithDomain_code_message(cRTFReaderErrorDomain, cRTFReaderErrorInputTooLarge, u"input too large");
        return false;
    }
    // substr shortens itself on small input, so empty or truncated data is reported as not RTF.
    // The signature must be the very first bytes, with no space before it.
    if (bytes.substr(0, 5) != "{\\rtf") {
        if (error) *error = ns::Error::errorWithDomain_code_message(cRTFReaderErrorDomain, cRTFReaderErrorNotRTF, u"not RTF");
        return false;
    }
    return true;
}

std::optional<std::u16string> RTFReader::readText(std::string_view bytes, ns::ErrorPtr* error) const {
    if (!readable(bytes, error)) return std::nullopt;
    return Reader(options_, bytes, false).runText(error);
}

ns::MutableAttributedStringPtr RTFReader::read(std::string_view bytes, ns::Dictionary* documentAttributes,
                                               ns::ErrorPtr* error) const {
    // Cleared before any check, so a failed read leaves no attributes from an earlier one.
    if (documentAttributes) documentAttributes->clear();
    if (!readable(bytes, error)) return nullptr;
    Reader reader(options_, bytes, true);
    auto text = reader.run(error);
    if (text && documentAttributes) documentAttributes->setObject_forKey(RTFTextDocumentType, DocumentTypeDocumentAttribute);
    return text;
}

}  // namespace ui
