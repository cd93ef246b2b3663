// The HTML import: libxml2 parses and reports elements and characters; the
// walk follows those events with a stack of open elements, computes each
// element's style and feeds the text builder.
#include "Platform/Text/HTMLReader.hpp"

#include "Platform/Foundation/Text/StringEncoding.hpp"
#include "Platform/Text/HTMLElements.hpp"
#include "Platform/Text/HTMLStyle.hpp"
#include "Platform/Text/HTMLTextBuilder.hpp"
#include "Platform/Text/StyledTextDocument.hpp"
#include "Platform/Xml/XmlLibrary.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

namespace ui {

namespace {

// ---------------------------------------------------------------- input

// Invalid UTF-8 sequences and NUL bytes become U+FFFD, so that the parser
// sees well-formed text and never stops early at a NUL. Answers an empty
// string when the input needs no change (the common case, checked first).
std::string sanitizedUTF8(std::string_view input, bool* changed) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    auto sequenceLength = [&](std::size_t i) -> std::size_t {  // 0: invalid here
        const unsigned char c = bytes[i];
        if (c != 0 && c < 0x80) return 1;
        std::size_t length;
        char32_t minimum;
        char32_t value;
        if ((c & 0xE0) == 0xC0) length = 2, minimum = 0x80, value = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) length = 3, minimum = 0x800, value = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) length = 4, minimum = 0x10000, value = c & 0x07;
        else return 0;
        if (i + length > size) return 0;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return 0;
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
        return length;
    };
    std::size_t i = 0;
    while (i < size) {
        const std::size_t length = sequenceLength(i);
        if (length == 0) break;
        i += length;
    }
    *changed = i < size;
    if (!*changed) return {};
    std::string result(input.substr(0, i));
    result.reserve(size + 16);
    while (i < size) {
        const std::size_t length = sequenceLength(i);
        if (length == 0) {
            result.append("\xEF\xBF\xBD");
            ++i;
        } else {
            result.append(input.substr(i, length));
            i += length;
        }
    }
    return result;
}

// ---------------------------------------------------------------- elements

// An attribute's value: nil when absent, empty for one without a value.
std::optional<std::string_view> attributeOf(const xmlChar** attributes, const char* name) {
    if (!attributes) return std::nullopt;
    for (const xmlChar** pair = attributes; pair[0]; pair += 2) {
        if (std::strcmp(reinterpret_cast<const char*>(pair[0]), name) == 0) {
            return pair[1] ? std::string_view(reinterpret_cast<const char*>(pair[1])) : std::string_view();
        }
    }
    return std::nullopt;
}

std::string_view attributeOrEmpty(const xmlChar** attributes, const char* name) {
    return attributeOf(attributes, name).value_or(std::string_view());
}

// ---------------------------------------------------------------- walk

struct ListContext {
    bool ordered;
    long long counter;
};

struct Frame {
    std::string name;
    HTMLTextStyle text;
    HTMLBlockStyle block;
    bool isBlock = false;
    bool isList = false;
    bool isRow = false;
};

// Follows the parser's element and character events. The parser reports
// every element it opens, implied ones included, and closes each one, so the
// events nest; the frames keep the style of each open element.
class Walk {
public:
    explicit Walk(HTMLStyleContext& context, bool styled) : context_(context), builder_(context, styled) {
        Frame root{{}, context_.rootStyle(), {}};
        root.isBlock = true;
        frames_.push_back(std::move(root));
    }

    void startElement(std::string_view name, const xmlChar** attributes) {
        if (attributeTooLong_) return;
        for (const xmlChar** pair = attributes; pair && pair[0]; pair += 2) {
            if (pair[1] && std::strlen(reinterpret_cast<const char*>(pair[1])) > cHTMLMaximumAttributeLength) {
                attributeTooLong_ = true;
                return;
            }
        }
        // Style blocks and the title count wherever they stand, inside the
        // head too, which otherwise gives no text.
        if (name == "style") ++inStyle_;
        else if (name == "title") ++inTitle_;
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return;
        }
        if (htmlElementGivesNoText(name)) {
            skipDepth_ = 1;
            return;
        }
        const Frame& parent = frames_.back();
        if (frames_.size() >= kMaximumStyledDepth) {
            ++flatDepth_;
            if (name == "br") builder_.appendLineBreak(parent.text, parent.block);
            else if (htmlIsBlockElement(name)) builder_.endParagraph(HTMLTextBuilder::Edge::BlockStart);
            return;
        }
        Frame entered{std::string(name), parent.text, parent.block};
        if (!enter(entered, parent, attributes)) {
            skipDepth_ = 1;
            return;
        }
        frames_.push_back(std::move(entered));
    }

    void endElement(std::string_view name) {
        if (name == "style" && inStyle_ > 0) {
            if (--inStyle_ == 0) {
                sheet_.addRules(styleText_);
                styleText_.clear();
            }
        } else if (name == "title" && inTitle_ > 0) {
            if (--inTitle_ == 0) haveTitle_ = true;
        }
        if (skipDepth_ > 0) {
            --skipDepth_;
            return;
        }
        if (flatDepth_ > 0) {
            --flatDepth_;
            return;
        }
        if (frames_.size() > 1 && frames_.back().name == name) {
            leave(frames_.back());
            frames_.pop_back();
        }
    }

    void characters(const char* utf8, std::size_t length) {
        if (inStyle_ > 0) styleText_.append(utf8, length);
        else if (inTitle_ > 0 && !haveTitle_) title_.append(utf8, length);
        else if (skipDepth_ == 0) builder_.appendText(utf8, length, frames_.back().text, frames_.back().block);
    }

    void reserveText(std::size_t units) { builder_.reserve(units); }

    // The text, once the parser is done.
    ns::MutableAttributedStringPtr finish() {
        closeAll();
        return builder_.finish();
    }
    std::u16string finishText() {
        closeAll();
        return builder_.finishText();
    }
    const std::string& title() const { return title_; }
    // Whether an attribute was past the limit: the parse stops there.
    bool attributeTooLong() const { return attributeTooLong_; }

private:
    // Elements nested deeper than this add no style of their own: their
    // text, line breaks and block starts are kept in the style around them.
    static constexpr std::size_t kMaximumStyledDepth = 4096;

    void closeAll() {
        while (frames_.size() > 1) {
            leave(frames_.back());
            frames_.pop_back();
        }
        builder_.endParagraph();
    }

    // Computes the element's style and opens what it opens; NO to skip it.
    bool enter(Frame& frame, const Frame& parent, const xmlChar** attributes) {
        const std::string_view name = frame.name;
        context_.applyElementDefaults(name, frame.text, frame.block);
        frame.text.convertedSpace = false;
        applyPresentationalAttributes(frame, parent, attributes);
        const std::string_view classes = attributeOrEmpty(attributes, "class");
        if (!sheet_.isEmpty()) {
            std::string key(name);
            key.push_back('\0');
            key += classes;
            auto found = matched_.find(key);
            if (found == matched_.end()) {
                found = matched_.emplace(std::move(key), sheet_.declarationsForElement(name, classes)).first;
            }
            context_.applyDeclarations(found->second, parent.text.size, frame.text, frame.block);
        }
        if (auto style = attributeOf(attributes, "style")) {
            context_.applyDeclarations(parseCSSDeclarations(*style), parent.text.size, frame.text, frame.block);
        }
        if (frame.block.hidden) return false;
        if (name == "span" && classes == "Apple-converted-space") frame.text.convertedSpace = true;
        if (name == "a") {
            if (auto href = attributeOf(attributes, "href")) frame.text.link = std::string(*href);
        }

        frame.isBlock = htmlIsBlockElement(name);
        if (!frame.isBlock) {
            // Indents and alignment belong to blocks only.
            frame.block.leftIndent = parent.block.leftIndent;
            frame.block.textIndent = parent.block.textIndent;
            frame.block.alignment = parent.block.alignment;
        }
        if (frame.isBlock) builder_.endParagraph(HTMLTextBuilder::Edge::BlockStart);

        if (name == "ul" || name == "ol" || name == "menu" || name == "dir") {
            frame.isList = true;
            long long start = 1;
            if (name == "ol") start = htmlIntegerOf(attributeOrEmpty(attributes, "start")).value_or(1);
            lists_.push_back({name == "ol", std::clamp(start, -1'000'000'000LL, 1'000'000'000LL)});
            if (auto type = htmlListStyleOfTypeAttribute(attributeOrEmpty(attributes, "type")); !type.empty()) {
                frame.block.listStyleType = type;
            }
        } else if (name == "li") {
            enterListItem(frame, attributes);
        } else if (name == "tr") {
            frame.isRow = true;
            rowCells_.push_back(0);
        } else if (name == "td" || name == "th") {
            if (!rowCells_.empty() && rowCells_.back()++ > 0) builder_.appendSeparator(u'\t', frame.text, frame.block);
        } else if (name == "br") {
            builder_.appendLineBreak(frame.text, frame.block);
        } else if (name == "pre" || name == "listing" || name == "xmp") {
            builder_.skipNextLineFeed();
        }
        return true;
    }

    void leave(const Frame& frame) {
        if (frame.isList && !lists_.empty()) lists_.pop_back();
        if (frame.isRow && !rowCells_.empty()) rowCells_.pop_back();
        if (frame.isBlock) builder_.endParagraph();
    }

    void enterListItem(Frame& frame, const xmlChar** attributes) {
        // Deep nesting keeps its text; only the indent stops growing.
        constexpr std::size_t kMaximumLevel = 20;
        const std::size_t depth = lists_.empty() ? 0 : lists_.size() - 1;
        const int level = static_cast<int>(std::min(depth, kMaximumLevel));
        const bool ordered = !lists_.empty() && lists_.back().ordered;
        if (auto type = htmlListStyleOfTypeAttribute(attributeOrEmpty(attributes, "type")); !type.empty()) {
            frame.block.listStyleType = type;
        }
        if (!lists_.empty()) {
            if (auto value = htmlIntegerOf(attributeOrEmpty(attributes, "value"))) {
                lists_.back().counter = std::clamp(*value, -1'000'000'000LL, 1'000'000'000LL);
            }
        }
        std::string type = frame.block.listStyleType;
        if (type.empty()) {
            std::size_t unorderedDepth = 0;
            for (const auto& list : lists_) unorderedDepth += list.ordered ? 0 : 1;
            static const char* const kByDepth[] = {"disc", "circle", "square"};
            type = ordered ? "decimal" : kByDepth[std::min<std::size_t>(unorderedDepth > 0 ? unorderedDepth - 1 : 0, 2)];
        }
        const long long number = lists_.empty() ? 1 : lists_.back().counter++;
        frame.block.leftIndent = 36.0 * (level + 1);
        frame.block.textIndent = -frame.block.leftIndent;
        builder_.startListItem(htmlListMarker(type, number), level, frame.text, frame.block);
    }

    void applyPresentationalAttributes(Frame& frame, const Frame& parent, const xmlChar** attributes) {
        const std::string_view name = frame.name;
        if (name == "font") {
            if (auto faces = attributeOf(attributes, "face")) {
                if (auto family = context_.familyFromList(parseCSSFontFamilies(*faces)); !family.empty()) {
                    frame.text.family = family;
                }
            }
            if (auto size = attributeOrEmpty(attributes, "size"); !size.empty()) {
                static constexpr double kFactors[] = {0.63, 0.82, 1.0, 1.13, 1.5, 2.0, 3.0};
                const bool relative = size[0] == '+' || size[0] == '-';
                if (auto value = htmlIntegerOf(size[0] == '+' ? size.substr(1) : size)) {
                    const long long index = std::clamp<long long>(relative ? 3 + *value : *value, 1, 7);
                    frame.text.size = context_.defaultSize() * kFactors[index - 1];
                }
            }
            if (auto color = parseCSSColor(attributeOrEmpty(attributes, "color"))) {
                frame.text.hasColor = true;
                frame.text.color = *color;
            }
        }
        if (auto align = attributeOf(attributes, "align"); align && htmlIsBlockElement(name)) {
            context_.applyDeclarations({{"text-align", std::string(*align)}}, parent.text.size, frame.text, frame.block);
        }
    }

    HTMLStyleContext& context_;
    CSSStyleSheet sheet_;
    HTMLTextBuilder builder_;
    std::vector<Frame> frames_;
    std::vector<ListContext> lists_;
    std::vector<int> rowCells_;
    std::unordered_map<std::string, CSSDeclarations> matched_;
    std::size_t skipDepth_ = 0;  // inside an element that gives no text
    std::size_t flatDepth_ = 0;  // elements below the styled depth
    int inStyle_ = 0;
    int inTitle_ = 0;
    std::string styleText_;
    std::string title_;
    bool attributeTooLong_ = false;
    bool haveTitle_ = false;
};

Walk& walkOf(void* context) { return *static_cast<Walk*>(static_cast<xmlParserCtxtPtr>(context)->_private); }

void onStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    if (!name) return;
    Walk& walk = walkOf(context);
    walk.startElement(reinterpret_cast<const char*>(name), attributes);
    if (walk.attributeTooLong()) {
        std::string unused;  // loaded already: its parser is calling back
        ns::xmlLibrary(unused)->xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    }
}

void onEndElement(void* context, const xmlChar* name) {
    if (name) walkOf(context).endElement(reinterpret_cast<const char*>(name));
}

void onCharacters(void* context, const xmlChar* characters, int length) {
    if (characters && length > 0) {
        walkOf(context).characters(reinterpret_cast<const char*>(characters), static_cast<std::size_t>(length));
    }
}

struct ContextFree {
    const ns::XmlLibrary* xml;
    void operator()(htmlParserCtxtPtr context) const { xml->htmlFreeParserCtxt(context); }
};

// Parses the page into the walk; NO when no parser could be made.
bool parseInto(const ns::XmlLibrary& xml, std::string_view utf8, Walk& walk) {
    std::unique_ptr<htmlParserCtxt, ContextFree> context(
        xml.htmlCreateMemoryParserCtxt(utf8.data(), static_cast<int>(utf8.size())), ContextFree{&xml});
    if (!context || !context->sax) return false;
    // Events only: the parser builds no tree, so the page costs no more
    // memory than the walk's own frames.
    htmlSAXHandler& sax = *context->sax;
    sax = htmlSAXHandler{};
    sax.startElement = onStartElement;
    sax.endElement = onEndElement;
    sax.characters = onCharacters;
    sax.cdataBlock = onCharacters;
    sax.ignorableWhitespace = onCharacters;
    context->_private = &walk;
    context->userData = context.get();
    xml.xmlSwitchEncoding(context.get(), XML_CHAR_ENCODING_UTF8);
    // NONET forbids any fetch; the HTML parser loads no DTD or entity of its
    // own, and nothing here follows src, href or data attributes.
    // IGNORE_ENC: the bytes are UTF-8 whatever a meta element claims. HUGE
    // lifts the parser's nesting limit, which would otherwise stop the parse
    // and lose the rest of the page; the walk bounds its own depth.
    xml.htmlCtxtUseOptions(context.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                              HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
    xml.htmlParseDocument(context.get());
    return true;
}

ns::ErrorPtr readerError(ns::Integer code, const ns::String& message) {
    return ns::Error::errorWithDomain_code_message(cHTMLReaderErrorDomain, code, message);
}

// Reads the page into a walk that keeps styles or only characters, and hands
// the walk to `done`; blank input, which the parser gives no document for,
// is an empty page and reaches `done` with no walk. NO with `error` set when
// the page cannot be read.
template <typename Done>
bool readPage(const HTMLReaderOptions& options, std::string_view utf8, bool styled, ns::ErrorPtr* error, Done&& done) {
    if (utf8.size() > options.maximumInputLength) {
        if (error) *error = readerError(cHTMLReaderErrorInputTooLarge, ns::String(u"The HTML text is too large to import."));
        return false;
    }
    try {
        bool changed = false;
        const std::string clean = sanitizedUTF8(utf8, &changed);
        const std::string_view input = changed ? std::string_view(clean) : utf8;
        if (input.find_first_not_of(" \t\r\n\f") == std::string_view::npos) {
            done(nullptr);
            return true;
        }
        HTMLStyleContext context(options.defaultFontFamily, options.defaultFontSize);
        std::string missing;
        const ns::XmlLibrary* xml = ns::xmlLibrary(missing);
        if (!xml) {
            if (error) *error = readerError(cHTMLReaderErrorUnreadable, ns::String("The HTML text could not be read: " + missing));
            return false;
        }
        Walk walk(context, styled);
        walk.reserveText(input.size());
        if (!parseInto(*xml, input, walk)) {
            if (error) *error = readerError(cHTMLReaderErrorUnreadable, ns::String(u"The HTML text could not be read."));
            return false;
        }
        if (walk.attributeTooLong()) {
            if (error) {
                *error = readerError(cHTMLReaderErrorAttributeTooLong,
                                     ns::String(u"An attribute of the HTML text is longer than the limit of 1 MiB."));
            }
            return false;
        }
        done(&walk);
        return true;
    } catch (const std::bad_alloc&) {
        if (error) *error = readerError(cHTMLReaderErrorOutOfMemory, ns::String(u"Not enough memory to import the HTML text."));
        return false;
    }
}

}  // namespace

HTMLReader::HTMLReader(HTMLReaderOptions options) : options_(std::move(options)) {}

ns::MutableAttributedStringPtr HTMLReader::read(std::string_view utf8, ns::Dictionary* documentAttributes,
                                                ns::ErrorPtr* error) const {
    if (documentAttributes) documentAttributes->clear();
    ns::MutableAttributedStringPtr text;
    std::string title;
    const bool read = readPage(options_, utf8, true, error, [&](Walk* walk) {
        if (!walk) {
            text = std::make_shared<ns::MutableAttributedString>();
            return;
        }
        text = walk->finish();
        title = walk->title();
    });
    if (!read) return nullptr;
    if (documentAttributes) {
        documentAttributes->setObject_forKey(HTMLTextDocumentType, DocumentTypeDocumentAttribute);
        documentAttributes->setObject_forKey(ns::Integer{ns::UTF8StringEncoding}, CharacterEncodingDocumentAttribute);
        if (!title.empty()) documentAttributes->setObject_forKey(ns::String(title), TitleDocumentAttribute);
    }
    return text;
}

std::optional<std::u16string> HTMLReader::readText(std::string_view utf8, ns::ErrorPtr* error) const {
    std::u16string text;
    if (!readPage(options_, utf8, false, error, [&](Walk* walk) {
            if (walk) text = walk->finishText();
        }))
        return std::nullopt;
    return text;
}

}  // namespace ui
