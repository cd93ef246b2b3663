// The document a web view shows, as the model keeps it: the DOM parsed from
// the page's bytes (HTML through libxml2's HTML parser with recovery, no
// network and no entity loading), the child documents of its frames, the
// images and media it names, and its geometry.
//
// Geometry model (no HTML engine): the content is laid out at the view's
// width in the platform's fixed font-metrics model at 16 pt (advance 0.6 em,
// line height 1.2 em): every block of text (a paragraph, heading, list item,
// table cell, a run of text broken by <br>) takes as many lines as its
// characters need at that width. Replaced elements (img, video, audio,
// embed, object) take the height of their "height" attribute, else 150 pt.
// A frame takes the height of its child document at the same width; frames
// are stacked where they stand. A PDF is its pages, each scaled to the width,
// one after another. Positions of elements with an id or a name are kept so
// the owner can scroll to them.
//
// Hostile input: pages above cMaximumPageBytes are not parsed (the load
// fails), and elements nested deeper than cMaximumDepth are dropped with
// their content.
//
// Example:
//   auto page = wk::WebDocument::parseHTML(bytes, url);
//   for (const auto& frame : page->frameSources()) …
//   page->layoutAtWidth(320);  page->contentHeight();
#pragma once

#include "Platform/Foundation/Services/URL.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wk {

struct DOMNode;
using DOMNodePtr = std::shared_ptr<DOMNode>;

// An element (name lower-cased, attributes in document order) or a text node
// (empty name, the text in `text`).
struct DOMNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<DOMNodePtr> children;
    // Vertical position of the element in its document's layout (points).
    double top = 0;

    bool isText() const { return name.empty(); }
    std::optional<std::string> attribute(std::string_view key) const;
    // All text below, in document order.
    std::string textContent() const;
};

class WebDocument;
using WebDocumentPtr = std::shared_ptr<WebDocument>;

// What a page names that the model does not load itself.
struct WebResource {
    std::string element;  // "img", "video", "audio", "source", "embed", "object"
    std::string source;   // the attribute as written
};

class WebDocument {
public:
    static constexpr std::size_t cMaximumPageBytes = 16 * 1024 * 1024;
    static constexpr int cMaximumDepth = 256;
    static constexpr double cFontSize = 16;
    static constexpr double cLineHeight = 1.2 * cFontSize;
    static constexpr double cAdvance = 0.6 * cFontSize;
    static constexpr double cReplacedElementHeight = 150;

    enum class Kind { HTML, PDF, Image, Text, Other };

    // Nil when the bytes are above the cap.
    static WebDocumentPtr parseHTML(std::string_view bytes, ns::URLPtr url);
    // Nil when the bytes are no readable, unlocked PDF, or when the PDF
    // reader cannot be loaded (logged).
    static WebDocumentPtr parsePDF(std::string_view bytes, ns::URLPtr url);
    // A document that shows one resource (a picture, plain text, another file).
    static WebDocumentPtr resource(Kind kind, std::string_view bytes, ns::URLPtr url);

    Kind kind() const { return kind_; }
    const ns::URLPtr& url() const { return url_; }
    const DOMNodePtr& root() const { return root_; }
    std::optional<std::string> title() const;

    // The "src" of every iframe and frame, in document order.
    std::vector<std::string> frameSources() const;
    const std::vector<WebResource>& resources() const { return resources_; }
    // Every <a href>, in document order.
    std::vector<std::string> linkTargets() const;

    // The child documents of the frames that loaded, keyed by the frame's
    // element; set by the web view.
    void setFrameDocument(const DOMNodePtr& frameElement, WebDocumentPtr child);
    WebDocumentPtr frameDocument(const DOMNodePtr& frameElement) const;
    const std::vector<std::pair<DOMNodePtr, WebDocumentPtr>>& frames() const { return frames_; }

    // ---- queries of the DOM
    // The first element matching, in document order (nil when none).
    DOMNodePtr elementById(std::string_view id) const;
    DOMNodePtr elementByName(std::string_view name) const;
    std::vector<DOMNodePtr> elementsByTagName(std::string_view tag) const;

    // ---- geometry
    // Lays the document (and its frames) out at the width; answers the height.
    double layoutAtWidth(double width);
    double contentHeight() const { return height_; }
    // PDF pages as (width, height) in points.
    const std::vector<std::pair<double, double>>& pdfPageSizes() const { return pdfPages_; }

private:
    WebDocument(Kind kind, ns::URLPtr url) : kind_(kind), url_(std::move(url)) {}
    void collectResources(const DOMNodePtr& node);
    double layoutNode(const DOMNodePtr& node, double y, double width, std::size_t& pendingChars);

    Kind kind_;
    ns::URLPtr url_;
    DOMNodePtr root_;
    std::vector<WebResource> resources_;
    std::vector<std::pair<DOMNodePtr, WebDocumentPtr>> frames_;
    std::vector<std::pair<double, double>> pdfPages_;
    std::size_t plainTextLength_ = 0;
    double height_ = 0;
};

}  // namespace wk
