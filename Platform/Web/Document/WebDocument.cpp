// Parsing pages into the model's DOM, the queries over it, and the layout.
#include "Platform/Web/Document/WebDocument.hpp"

#include "Platform/Xml/XmlLibrary.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace wk {

namespace {

// Entering or leaving one of these ends the current run of text in layoutNode. "br" is listed so
// that it breaks a line by the same rule.
const std::set<std::string, std::less<>> kBlockElements = {
    "address", "article", "aside", "blockquote", "body", "br", "dd", "div", "dl", "dt", "figcaption", "figure",
    "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "html", "li", "main", "nav", "ol", "p",
    "pre", "section", "table", "td", "th", "tr", "ul"};
const std::set<std::string, std::less<>> kReplacedElements = {"img", "video", "audio", "embed", "object", "canvas"};
// Not the same set as the replaced elements: "source" names a file but has no height of its own
// here, and "canvas" has a height but names no file.
const std::set<std::string, std::less<>> kResourceElements = {"img", "video", "audio", "source", "embed", "object"};
// Elements that take no room on the page.
const std::set<std::string, std::less<>> kInvisibleElements = {"head", "script", "style", "title", "meta", "link",
                                                               "template", "noscript"};

std::string lowered(const char* text) {
    std::string out = text ? text : "";
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// libxml2's tree into ours; deeper than the limit is dropped. The walk is
// iterative so hostile nesting cannot exhaust the stack.
DOMNodePtr convert(const ns::XmlLibrary& xml, xmlNodePtr top) {
    // The root needs a name because an empty one marks a text node.
    auto root = std::make_shared<DOMNode>();
    root->name = "#document";
    struct Frame {
        xmlNodePtr node;
        DOMNode* parent;
        int depth;
    };
    // Last in, first out, so siblings go on in reverse and come off in document order. The raw
    // parent pointers stay valid because a node is stored in its parent's children before its own
    // children are pushed.
    std::vector<Frame> stack;
    for (xmlNodePtr child = top; child; child = child->next) stack.push_back({child, root.get(), 1});
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        // Top-level nodes have depth 1, so depth 256 is kept and 257 is dropped. The children of a
        // dropped node are never pushed, so its whole subtree goes with it.
        if (frame.depth > WebDocument::cMaximumDepth) continue;
        xmlNodePtr node = frame.node;
        DOMNodePtr ours;
        if (node->type == XML_ELEMENT_NODE) {
            ours = std::make_shared<DOMNode>();
            ours->name = lowered(reinterpret_cast<const char*>(node->name));
            // Without a name the element would be taken for text.
            if (ours->name.empty()) ours->name = "unknown";
            for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
                // libxml2 hands out a new string here, which the caller must free once it is
                // copied.
                xmlChar* value = xml.xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
                ours->attributes.emplace_back(lowered(reinterpret_cast<const char*>(attribute->name)),
                                              value ? reinterpret_cast<const char*>(value) : "");
                xml.freeMemory(value);
            }
        } else if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            ours = std::make_shared<DOMNode>();
            ours->text = node->content ? reinterpret_cast<const char*>(node->content) : "";
        } else {
            // Comments, processing instructions and the document type have no counterpart in this
            // DOM.
            continue;
        }
        frame.parent->children.push_back(ours);
        if (node->type != XML_ELEMENT_NODE) continue;
        std::vector<Frame> children;
        for (xmlNodePtr child = node->children; child; child = child->next)
            children.push_back({child, ours.get(), frame.depth + 1});
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return root;
}

// Visits parents before children, in document order. A visitor that returns false ends the whole
// walk, not just that subtree. It must not remove nodes, since the stack holds raw pointers.
template <class Visit>
void walk(const DOMNodePtr& node, Visit&& visit) {
    std::vector<DOMNode*> stack{node.get()};
    while (!stack.empty()) {
        DOMNode* current = stack.back();
        stack.pop_back();
        if (!visit(*current)) return;
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(it->get());
    }
}

// Holds shared pointers, unlike walk, so that the match can be returned with ownership. Text nodes
// are not offered to `match`.
DOMNodePtr findFirst(const DOMNodePtr& root, const std::function<bool(const DOMNode&)>& match) {
    DOMNodePtr found;
    std::vector<DOMNodePtr> stack{root};
    while (!stack.empty() && !found) {
        DOMNodePtr current = stack.back();
        stack.pop_back();
        if (!current->isText() && match(*current)) found = current;
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

// Characters as the layout counts them: code points, white space collapsed.
std::size_t layoutLength(std::string_view text, bool& lastWasSpace) {
    // The flag belongs to the caller and carries over from one text node to the next, so white
    // space split between two nodes still counts once. Starting with false, "a", two spaces, "b"
    // and a newline count 4.
    std::size_t count = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes are skipped, so a two-byte letter counts as one character.
        if ((c & 0xC0) == 0x80) continue;
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (space && lastWasSpace) continue;
        lastWasSpace = space;
        ++count;
    }
    return count;
}

}  // namespace

// The comparison is exact and parsed names are lower-cased, so the key must be lower-case too.
// With duplicate names the first one wins.
std::optional<std::string> DOMNode::attribute(std::string_view key) const {
    for (const auto& [attributeName, value] : attributes)
        if (attributeName == key) return value;
    return std::nullopt;
}

// Nothing is filtered by element, so text inside script and style elements is included.
std::string DOMNode::textContent() const {
    std::string out;
    std::vector<const DOMNode*> stack{this};
    while (!stack.empty()) {
        const DOMNode* current = stack.back();
        stack.pop_back();
        if (current->isText()) out += current->text;
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

WebDocumentPtr WebDocument::parseHTML(std::string_view bytes, ns::URLPtr url) {
    // The cap also keeps the size within int for the cast below.
    if (bytes.size() > cMaximumPageBytes) return nullptr;
    std::string missing;
    const ns::XmlLibrary* xml = ns::xmlLibrary(missing);
    // Nil therefore also means that libxml2 could not be loaded, not just that the page was too
    // large.
    if (!xml) return nullptr;
    auto document = WebDocumentPtr(new WebDocument(Kind::HTML, std::move(url)));
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    htmlDocPtr parsed = xml->htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options);
    if (parsed) {
        // convert copies every string it keeps, so libxml2's tree can be freed straight after.
        document->root_ = convert(*xml, parsed->children);
        xml->xmlFreeDoc(parsed);
    } else {
        // Even a failed parse gets a root, because the queries and the layout use it without a
        // null check.
        document->root_ = std::make_shared<DOMNode>();
        document->root_->name = "#document";
    }
    document->collectResources(document->root_);
    return document;
}

WebDocumentPtr WebDocument::resource(Kind kind, std::string_view bytes, ns::URLPtr url) {
    auto document = WebDocumentPtr(new WebDocument(kind, std::move(url)));
    document->root_ = std::make_shared<DOMNode>();
    document->root_->name = "#document";
    if (kind == Kind::Text) {
        // Starting with false counts leading white space as one character, whereas layoutNode
        // drops it at the start of a run.
        bool space = false;
        document->plainTextLength_ = layoutLength(bytes, space);
    }
    if (kind == Kind::Image) document->resources_.push_back({"img", document->url_ ? document->url_->absoluteString().UTF8String() : ""});
    return document;
}

void WebDocument::collectResources(const DOMNodePtr& node) {
    walk(node, [this](const DOMNode& current) {
        if (!current.isText() && kResourceElements.count(current.name)) {
            // "src" wins over "data" even when it is empty; an element with neither is left out.
            if (auto source = current.attribute("src")) resources_.push_back({current.name, *source});
            else if (auto data = current.attribute("data")) resources_.push_back({current.name, *data});
        }
        return true;
    });
}

// An empty title element gives an empty string; nil means there is no such element.
std::optional<std::string> WebDocument::title() const {
    auto element = findFirst(root_, [](const DOMNode& node) { return node.name == "title"; });
    if (!element) return std::nullopt;
    return element->textContent();
}

std::vector<std::string> WebDocument::frameSources() const {
    std::vector<std::string> sources;
    // A missing "src" becomes an empty string, so the entries keep the same indexes as
    // elementsByTagName("iframe").
    for (const auto& element : elementsByTagName("iframe")) sources.push_back(element->attribute("src").value_or(""));
    return sources;
}

std::vector<std::string> WebDocument::linkTargets() const {
    std::vector<std::string> links;
    for (const auto& element : elementsByTagName("a"))
        if (auto href = element->attribute("href")) links.push_back(*href);
    return links;
}

// Frames are matched by node identity, so the pointer must come from this document's own tree.
// Setting a frame again replaces its child, which keeps one entry per element.
void WebDocument::setFrameDocument(const DOMNodePtr& frameElement, WebDocumentPtr child) {
    for (auto& [element, document] : frames_)
        if (element == frameElement) {
            document = std::move(child);
            return;
        }
    frames_.emplace_back(frameElement, std::move(child));
}

WebDocumentPtr WebDocument::frameDocument(const DOMNodePtr& frameElement) const {
    for (const auto& [element, document] : frames_)
        if (element == frameElement) return document;
    return nullptr;
}

DOMNodePtr WebDocument::elementById(std::string_view id) const {
    // An element without the attribute gives nil, which differs from any wanted value; looking for
    // an empty id finds just elements written with an empty one.
    return findFirst(root_, [id](const DOMNode& node) { return node.attribute("id") == std::optional<std::string>(id); });
}

DOMNodePtr WebDocument::elementByName(std::string_view name) const {
    return findFirst(root_, [name](const DOMNode& node) { return node.attribute("name") == std::optional<std::string>(name); });
}

std::vector<DOMNodePtr> WebDocument::elementsByTagName(std::string_view tag) const {
    std::vector<DOMNodePtr> found;
    std::vector<DOMNodePtr> stack{root_};
    while (!stack.empty()) {
        DOMNodePtr current = stack.back();
        stack.pop_back();
        // Names are compared as stored, so the tag must be lower-case. Text nodes are not skipped,
        // and an empty tag would return them.
        if (current->name == tag) found.push_back(current);
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

// ---- geometry

namespace {

// At width 320 a line holds floor(320 / 9.6) = 33 characters, so 100 characters take 4 lines, or
// 76.8 points. A width below one advance still gives one character per line, which avoids a
// division by zero.
double linesHeight(std::size_t characters, double width) {
    if (characters == 0) return 0;
    const double perLine = std::max(1.0, std::floor(std::max(width, WebDocument::cAdvance) / WebDocument::cAdvance));
    return std::ceil(static_cast<double>(characters) / perLine) * WebDocument::cLineHeight;
}

double attributeNumber(const DOMNode& node, std::string_view key, double fallback) {
    auto value = node.attribute(key);
    if (!value) return fallback;
    try {
        std::size_t used = 0;
        // Reads the leading number, so "200px" gives 200 and "50%" gives 50. Text without a number
        // throws and takes the fallback, as do negative, non-finite and huge values.
        const double number = std::stod(*value, &used);
        return std::isfinite(number) && number >= 0 && number < 1e6 ? number : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace

double WebDocument::layoutAtWidth(double width) {
    if (kind_ == Kind::PDF) {
        // A page of 612 by 792 at width 306 is scaled by one half and adds 396. A page without a
        // positive width keeps its own height, since it cannot be scaled.
        height_ = 0;
        for (const auto& [pageWidth, pageHeight] : pdfPages_)
            height_ += pageWidth > 0 ? pageHeight * (width / pageWidth) : pageHeight;
        return height_;
    }
    if (kind_ == Kind::Image || kind_ == Kind::Other) return height_ = cReplacedElementHeight;
    if (kind_ == Kind::Text) return height_ = linesHeight(plainTextLength_, width);
    std::size_t pending = 0;
    double y = layoutNode(root_, 0, width, pending);
    // Text after the last block is still pending when the walk ends and would otherwise be missing
    // from the height.
    y += linesHeight(pending, width);
    return height_ = y;
}

double WebDocument::layoutNode(const DOMNodePtr& node, double y, double width, std::size_t& pendingChars) {
    // An explicit stack of (node, phase) keeps hostile depth off the C++ stack.
    struct Step {
        DOMNode* node;
        bool leaving;
    };
    std::vector<Step> stack{{node.get(), false}};
    // True at the start of a run, so its leading white space counts for nothing.
    bool lastWasSpace = true;
    // Turns the gathered characters into whole lines. Inline elements do not call it for their
    // text, so "ab <b>cd</b>" is one run of 5 characters and not two separate lines.
    auto flush = [&] {
        y += linesHeight(pendingChars, width);
        pendingChars = 0;
        lastWasSpace = true;
    };
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        DOMNode& current = *step.node;
        const bool block = kBlockElements.count(current.name) > 0;
        if (step.leaving) {
            if (block) flush();
            continue;
        }
        if (current.isText()) {
            pendingChars += layoutLength(current.text, lastWasSpace);
            continue;
        }
        // Neither the children nor a leaving step are pushed, so the whole subtree is passed over
        // and its `top` values stay as they were.
        if (kInvisibleElements.count(current.name)) continue;
        if (block) flush();
        // For an inline element this is the top of the run it stands in, as pending text has not
        // been added to y yet.
        current.top = y;
        if (kReplacedElements.count(current.name)) {
            // Replaced elements are not in the block list, so the text before them must be closed
            // here, and `top` is set again below it.
            flush();
            current.top = y;
            y += attributeNumber(current, "height", cReplacedElementHeight);
            continue;
        }
        if (current.name == "iframe" || current.name == "frame") {
            flush();
            current.top = y;
            // Lays the child out at the same width, which also updates the child's own height and
            // positions; those stay relative to the child document. A frame without a child adds
            // no height, and its own content is not laid out.
            for (const auto& [element, child] : frames_)
                if (element.get() == &current && child) y += child->layoutAtWidth(width);
            continue;
        }
        // Pushed before the children, so it comes off after all of them and closes the block's
        // last run.
        stack.push_back({&current, true});
        for (auto it = current.children.rbegin(); it != current.children.rend(); ++it) stack.push_back({it->get(), false});
    }
    return y;
}

}  // namespace wk
