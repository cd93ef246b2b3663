// The preview page's books: preparing the book page from the chapters of an
// unpacked EPUB, its two native page functions, and fitting it to the width.
// The page carries no script; data reaches it HTML-escaped and reaches its
// functions JSON-encoded.
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"

#include "Editor/Pages/VLNPageServices.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Color.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <filesystem>
#include <system_error>

namespace {

// Must match the end of the empty page to the byte, newline included: bookPageHTML cuts this text
// off so that the chapters are appended inside the body, then writes the closing tags again.
const ns::String kEmptyPageEnd = u"</body>\n</html>";
const ns::String kGeneratorLine = u"<meta name=\"Generator\" content=\"Cocoa HTML Writer\">";
const ns::String kViewportLine =
    u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=yes\" />";

std::optional<std::string> jsonString(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

}  // namespace

// Works byte by byte on UTF-8: the five replaced characters are ASCII and cannot occur inside a
// multi-byte sequence, so other text passes unchanged. One pass means the ampersands it writes are
// not escaped again: R&D becomes R&amp;D. Both kinds of quote are covered, so the result fits into
// a quoted attribute.
ns::String VLNWebKitDocumentViewController::htmlEscaped(const ns::String& text) {
    std::string out;
    for (char c : text.UTF8String()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return ns::String(out);
}

// Both paths are resolved through symbolic links and dot segments before they are compared, and
// the file need not exist. With folder /b, the path /b/../c/x.html resolves to /c/x.html, whose
// relative form ../c/x.html starts with two dots and is refused; /b/t/x.html gives t/x.html and
// passes. Whole components are compared, so /b2 is not taken for a part of /b. A resolving error
// counts as outside.
bool VLNWebKitDocumentViewController::pathIsInsideFolder(const ns::String& path, const ns::String& folder) {
    std::error_code error;
    const auto resolvedFolder = std::filesystem::weakly_canonical(std::filesystem::path(folder.UTF8String()), error);
    if (error) return false;
    const auto resolvedPath = std::filesystem::weakly_canonical(std::filesystem::path(path.UTF8String()), error);
    if (error) return false;
    auto relative = resolvedPath.lexically_relative(resolvedFolder);
    // Empty when no relative path can be formed; begin() must not be dereferenced then.
    if (relative.empty()) return false;
    const std::string first = relative.begin()->string();
    return first != ".." && !relative.is_absolute();
}

std::optional<ns::String> VLNWebKitDocumentViewController::bookPageHTML(const ns::String& emptyPage, const VLNPreviewBook& book,
                                                                        std::vector<ns::String>* chapters) {
    ns::String page = emptyPage.stringByReplacingOccurrencesOfString_withString(kEmptyPageEnd, u"");
    // The page runs no script: the body gets its style only.
    page = page.stringByReplacingOccurrencesOfString_withString(u"<body>", u"<body style=\"overflow:scroll;\">");
    page = page.stringByReplacingOccurrencesOfString_withString(kGeneratorLine, kViewportLine);
    std::string out = page.UTF8String();
    std::size_t number = 0;
    for (const auto& chapter : book.pChapterFiles) {
        // Tested before the counter moves, so the frame numbers have no gaps: if the second of
        // three files is refused, the third becomes iFrame2.
        if (!pathIsInsideFolder(chapter, book.pLocationFolder)) {
            ns::Log("Chapter outside the book left out: %@", ns::Id(chapter));
            continue;
        }
        ++number;
        const std::string n = std::to_string(number);
        // The link between a file name and its frame: jumpToAnchor finds this element by the file
        // name and reads the frame's id from data-iframename, so both ids must be built from the
        // same number.
        out += "<a data-iframename=\"iFrame" + n + "\" name=\"" + htmlEscaped(chapter.lastPathComponent()).UTF8String() +
               "\"></a>";
        out += "<iframe id=\"iFrame" + n +
               "\" style=\"display:block;max-width:100% !important;width:auto !important; border:none;\" src=\"" +
               htmlEscaped(ns::URL::fileURLWithPath(chapter)->absoluteString()).UTF8String() + "\"></iframe>";
        if (chapters) chapters->push_back(chapter);
    }
    if (number == 0) return std::nullopt;
    out += "</body></html>";
    return ns::String(out);
}

void VLNWebKitDocumentViewController::prepareBook() {
    pIsEPUB = true;
    std::weak_ptr<VLNWebKitDocumentViewController> weak =
        std::static_pointer_cast<VLNWebKitDocumentViewController>(shared_from_this());
    if (VLNPageServicesRegistry::shared().getCurrentDocumentViewController() == this) {
        pProgessAlert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
            ns::LocalizedString(u"VLN_View_Title"), ns::LocalizedString(u"VLN_View_WaitMessage"),
            ns::LocalizedString(u"VLN_Dialog_Cancel"));
        pProgessAlert->showWithCompletion([weak](ns::Object&, ns::Integer) {
            auto page = weak.lock();
            if (!page) return;
            page->pProgessAlert.reset();
            ns::Log("User cancelled View_WaitMessage dialog!");
        });
    }
    ns::ErrorPtr error;
    const auto path = pDocument->pPath();
    // A document without a path gives a null book and so takes the same way out as a book without
    // chapters.
    pBook = path ? VLNPreviewBookReading::ePubWithFile(*path, &error) : nullptr;
    if (!pBook || pBook->pChapterFiles.empty()) return bookPreparationFailed();
    auto web = webView();
    if (!web) return;
    web->setBackgroundColor(ui::Color::whiteColor());
    view()->setBackgroundColor(ui::Color::whiteColor());
    const auto emptyPage = VLNPreviewBookReading::emptyPageHTML();
    std::vector<ns::String> chapters;
    const auto html = emptyPage ? bookPageHTML(*emptyPage, *pBook, &chapters) : std::nullopt;
    if (!html) return bookPreparationFailed();
    // Counts the frames written into the page, not the files of the book, since refused files get
    // no frame.
    pWebViewIframeCount = chapters.size();
    // At the book folder's root, whatever the chapters name.
    const ns::String pagePath = pBook->pLocationFolder.stringByAppendingPathComponent(
        pBook->pUniqueTempFoldername.stringByAppendingString(u".html"));
    ns::ErrorPtr writeError;
    if (!ns::Data::fromString(html->UTF8String()).writeToFile_options_error(pagePath, ns::DataWritingAtomic, &writeError))
        ns::Log("ERROR: Creating file '%@' with error: %@", ns::Id(pagePath),
                ns::Id(writeError ? writeError->description() : ns::String()));
    // Before the load, so the page's functions exist by the time a link or a fit calls them.
    registerBookFunctions(*web);
    web->loadRequest(ns::URLRequest(ns::URL::fileURLWithPath(pagePath)));
}

// Example: with the style color:red; width:10px and the property width set to 300px, the first
// declaration is kept, the second is skipped by name, and the new one follows, giving color:red;
// width: 300px; as the result. Running it again replaces the value instead of piling up
// declarations, which lets centerContent be called after each rotation. Names are compared whole
// and by case, so max-width survives a change of width.
void VLNWebKitDocumentViewController::setStyleProperty(wk::DOMNode& element, const std::string& property, const std::string& value) {
    // The declarations as written, with this property's replaced or added at the end.
    std::string declarations;
    const std::string style = element.attribute("style").value_or("");
    std::size_t start = 0;
    while (start < style.size()) {
        std::size_t end = style.find(';', start);
        if (end == std::string::npos) end = style.size();
        std::string declaration = style.substr(start, end - start);
        start = end + 1;
        const auto first = declaration.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        declaration = declaration.substr(first);
        const auto colon = declaration.find(':');
        std::string name = declaration.substr(0, colon);
        // Cuts blanks before the colon. Without a colon the whole declaration serves as the name;
        // with nothing before it, npos + 1 wraps to 0 and the name is empty.
        name = name.substr(0, name.find_last_not_of(" \t") + 1);
        if (name == property) continue;
        declarations += declaration + "; ";
    }
    declarations += property + ": " + value + ";";
    for (auto& attribute : element.attributes)
        if (attribute.first == "style") {
            attribute.second = declarations;
            return;
        }
    element.attributes.emplace_back("style", declarations);
}

void VLNWebKitDocumentViewController::bookPreparationFailed() {
    dismissProgressAlert();
    pFailedToPreviewDocument = true;
    if (auto web = webView()) web->loadRequest(ns::URLRequest(ns::URL::URLWithString(u"thisshallfail")));
}

void VLNWebKitDocumentViewController::registerBookFunctions(wk::WebView& view) {
    std::weak_ptr<VLNWebKitDocumentViewController> weak =
        std::static_pointer_cast<VLNWebKitDocumentViewController>(shared_from_this());
    view.registerNativeFunction("centerContent", [weak](wk::WebView&, const wk::ScriptArguments& args) -> ns::String {
        auto page = weak.lock();
        if (!page || args.size() != 2 || !args[0].is_number()) return u"";
        // The size may arrive as the text "16" or the number 16; dump would leave quotes around a
        // text, so only other types go through it.
        const auto font = args[1].is_string() ? args[1].get<std::string>() : args[1].dump();
        return page->centerContent(args[0].get<double>(), ns::String(font));
    });
    view.registerNativeFunction("jumpToAnchor", [weak](wk::WebView&, const wk::ScriptArguments& args) -> ns::String {
        auto page = weak.lock();
        if (!page || args.size() != 2) return u"NO";
        const auto name = jsonString(args[0]);
        if (!name) return u"NO";
        const auto fragment = jsonString(args[1]);
        // Null is a valid fragment and means the chapter itself; a number or an object is refused.
        if (!fragment && !args[1].is_null()) return u"NO";
        return page->jumpToAnchor(ns::String(*name), fragment ? std::optional<ns::String>(ns::String(*fragment)) : std::nullopt);
    });
}

ns::String VLNWebKitDocumentViewController::centerContent(double contentWidth, const ns::String& fontSize) {
    pLastBookFit = std::make_pair(contentWidth, fontSize);
    ++pBookFitCount;
    auto web = webView();
    auto page = web ? web->document() : nullptr;
    if (!page) return u"";
    // The size comes from the page's own call: only a plain number may reach a style.
    const std::string size = fontSize.UTF8String();
    // 16 and 12.5 pass, 16px does not. A refused size only leaves out the type-size rule below;
    // pictures and widths are still fitted.
    const bool plainSize = !size.empty() && size.size() <= 8 && size.find_first_not_of("0123456789.") == std::string::npos;
    // As the page's script would write the number: a whole width without decimals.
    std::string width = nlohmann::json(contentWidth).dump();
    // 276.0 becomes 276, while 276.5 stays. The length test keeps size() - 2 from running below
    // zero.
    if (width.size() > 2 && width.compare(width.size() - 2, 2, ".0") == 0) width.resize(width.size() - 2);
    width += "px";
    // Pictures first in every chapter, then the chapters' width and type size.
    for (const auto& [frame, chapter] : page->frames())
        if (chapter)
            for (const auto& image : chapter->elementsByTagName("img")) setStyleProperty(*image, "max-width", "100%");
    for (const auto& [frame, chapter] : page->frames()) {
        if (!chapter) continue;
        for (const auto& body : chapter->elementsByTagName("body")) {
            setStyleProperty(*body, "width", width);
            setStyleProperty(*body, "-webkit-text-size-adjust", "100% !important");
        }
        if (!plainSize) continue;
        auto heads = chapter->elementsByTagName("head");
        if (heads.empty()) continue;
        // Goes to the end of the head: of equally strong rules CSS takes the later one, so after
        // several fits the newest size counts.
        auto style = std::make_shared<wk::DOMNode>();
        style->name = "style";
        style->attributes.emplace_back("type", "text/css");
        auto rule = std::make_shared<wk::DOMNode>();
        rule->text = "* {font-size:" + size + "px !important;}";
        style->children.push_back(rule);
        heads.front()->children.push_back(style);
    }
    return u"";
}

// Scrolls the outer page and answers YES, or answers NO and leaves the offset alone;
// navigateToAnchor relies on that to undo its history entry. Without a fragment the goal is the
// chapter's anchor, with one it is an element inside the chapter's frame.
ns::String VLNWebKitDocumentViewController::jumpToAnchor(const ns::String& anchorName, const std::optional<ns::String>& fragment) {
    auto web = webView();
    auto page = web ? web->document() : nullptr;
    if (!page) return u"NO";
    auto anchor = page->elementByName(anchorName.UTF8String());
    if (!anchor || anchor->name != "a") return u"NO";
    double y = anchor->top;
    if (fragment) {
        const auto frameId = anchor->attribute("data-iframename");
        auto frameElement = frameId ? page->elementById(*frameId) : nullptr;
        auto chapter = frameElement ? page->frameDocument(frameElement) : nullptr;
        if (!chapter) return u"NO";
        auto target = chapter->elementById(fragment->UTF8String());
        if (!target) target = chapter->elementByName(fragment->UTF8String());
        if (!target) return u"NO";
        // The target's top is measured inside its own chapter, so the frame's top is added: 900 +
        // 120 scrolls to 1020.
        y = frameElement->top + target->top;
    }
    web->scrollView()->setContentOffset(ui::Point{0, y});
    return u"YES";
}

void VLNWebKitDocumentViewController::ePubContentFitToWidth() {
    if (!pIsEPUB) return;
    auto web = webView();
    if (!web) return;
    const bool tablet = UIDevice_NYXAdditions::isPadInterface();
    const double margin = tablet ? 70 : 44;
    const std::string fontSize = tablet ? "20" : "16";
    // On a phone 320 wide this is 276, and the script reads window.centerContent(276.0, "16"). The
    // call comes back through the registered function, so the argument types must match its
    // checks.
    const nlohmann::json width = view()->bounds().size.width - margin;
    const nlohmann::json font = fontSize;
    web->stringByEvaluatingJavaScriptFromString(ns::String("window.centerContent(" + width.dump() + ", " + font.dump() + ")"));
}
