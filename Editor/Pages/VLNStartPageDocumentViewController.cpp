// The start page: the built-in page by edition and language, the one probe
// of the server's newer copy after it, and the online copy's load.
#include "Editor/Pages/VLNStartPageDocumentViewController.hpp"

#include "Editor/Pages/VLNMakerAddresses.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/FileManager.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Net/URLCache.hpp"
#include "Platform/Net/URLSession.hpp"

namespace {

// Must match the start of the names startPageFileName makes, or showsBuiltInPage no longer
// recognises the page and no probe is sent.
const ns::String kBuiltInPrefix = u"VLNStart_";

// A static inside a function is made on first use, so the address can be set without regard to the
// order in which static objects are built.
std::optional<ns::String>& baseAddressOverride() {
    static std::optional<ns::String> address;
    return address;
}

// The probe's session: no redirect to another host, a bounded body. It
// lives as long as the process: a probe may still be under way when the
// program ends, and a session torn down among the static objects would
// report to a run loop that is gone.
ns::URLSession& probeSession() {
    static ns::URLSession* session = new ns::URLSession([] {
        ns::URLSessionConfiguration settings;
        settings.redirects = ns::URLSessionRedirects::SameOrigin;
        settings.maximumBodyLength = VLNStartPageDocumentViewController::cMaximumOnlineBytes;
        settings.maximumConcurrentTasks = 1;
        return settings;
    }());
    return *session;
}

ns::String resourceFolder() { return ns::Bundle::mainBundle()->resourcePath(); }

}  // namespace

std::shared_ptr<VLNStartPageDocumentViewController> VLNStartPageDocumentViewController::controllerForDocument(
    const VLNDocumentPtr& document, const VLNPagePtr& page, const ns::ObjectPtr& root, const cd::ContextPtr& context) {
    auto controller = std::make_shared<VLNStartPageDocumentViewController>();
    controller->pManagedObjectContext = context;
    controller->pDocument = document;
    controller->pPage = page;
    controller->pRootViewController = root;
    return controller;
}

// The closing slash is added when absent, because reloadOnlineVersion appends "apps/vln/"
// directly.
ns::String VLNStartPageDocumentViewController::startPageServerBaseAddress() {
    ns::String address = baseAddressOverride().value_or(VLNMakerAddresses::cStartPageServerBaseAddress);
    if (!address.hasSuffix(u"/")) address = address.stringByAppendingString(u"/");
    return address;
}

// An empty optional brings back the built-in address. The address is read when a probe is made, so
// a change does not touch one already sent.
void VLNStartPageDocumentViewController::setStartPageServerBaseAddress(const std::optional<ns::String>& address) {
    baseAddressOverride() = address;
}

// dot.max() is the index just past the dot: for "a.b.pro" the last dot is at 3, so the tail starts
// at 4 and is "pro". An identifier without a dot is returned whole.
ns::String VLNStartPageDocumentViewController::editionTail() {
    const auto identifier = ns::Bundle::mainBundle()->bundleIdentifier();
    if (!identifier) return ns::String();
    const ns::Range dot = identifier->rangeOfString_options(u".", ns::BackwardsSearch);
    return dot.isNotFound() ? *identifier : identifier->substringFromIndex(dot.max());
}

// Names both the file in the resource folder and the copy on the server: tail "pro" and language
// "DE" give "VLNStart_pro_DE.html".
ns::String VLNStartPageDocumentViewController::startPageFileName(const ns::String& language) {
    return ns::stringWithFormat("VLNStart_%@_%@.html", editionTail(), language);
}

// ---- loading

void VLNStartPageDocumentViewController::loadDocument() {
    // loadMainPage sets this to true once it has a web view; without one it stays false.
    pUseDocumentView = false;
    pManageScrollPosition = false;
    loadMainPage();
}

void VLNStartPageDocumentViewController::loadMainPage() {
    const ns::String folder = resourceFolder();
    ns::String path = folder.stringByAppendingPathComponent(startPageFileName(ns::LocalizedString(u"VLN_General_UILanguage")));
    if (!ns::FileManager::defaultManager().fileExistsAtPath(path))
        path = folder.stringByAppendingPathComponent(startPageFileName(u"EN"));
    auto web = webView();
    if (!web) return;
    pUseDocumentView = true;
    // Forgets an online load still pending; otherwise a failure of the local load would be taken
    // for a failure of the online copy.
    pOnlineURL.reset();
    web->setAllowsNetworkLoads(false);
    web->setSuppressesIncrementalRendering(false);
    web->loadRequest(ns::URLRequest(ns::URL::fileURLWithPath(path)));
}

// Both the name and the folder must fit, so neither another resource file nor a file of the same
// name elsewhere starts a probe.
bool VLNStartPageDocumentViewController::showsBuiltInPage(const ns::URLPtr& url) const {
    if (!url || !url->isFileURL()) return false;
    const ns::String path = url->path();
    return path.lastPathComponent().hasPrefix(kBuiltInPrefix) && pathIsInsideFolder(path, resourceFolder());
}

// Besides files in the resource folder, only the exact online address passes, and only while its
// load is pending, since pOnlineURL is cleared when that load ends.
bool VLNStartPageDocumentViewController::requestIsInsideDocumentFolders(const ns::URLPtr& url) const {
    if (!url) return false;
    if (pOnlineURL && url->absoluteString() == pOnlineURL->absoluteString()) return true;
    return url->isFileURL() && pathIsInsideFolder(url->path(), resourceFolder());
}

void VLNStartPageDocumentViewController::webViewDidFinishLoad(wk::WebView& view) {
    // Frames report first; the page's own end comes when nothing loads.
    if (view.isLoading()) return;
    view.setHidden(false);
    pUseDocumentView = false;
    view.setAllowsNetworkLoads(false);
    const ns::URLPtr url = view.request() ? view.request()->URL() : nullptr;
    if (showsBuiltInPage(url)) {
        pShowsOnlineVersion = false;
        std::weak_ptr<VLNStartPageDocumentViewController> weak = weakSelf<VLNStartPageDocumentViewController>();
        // Taken from the page really shown, so when the English fallback stands in, the English
        // copy is asked for.
        const ns::String fileName = url->lastPathComponent();
        // Queued on the main loop so that this callback finishes first. The weak pointer lets the
        // page go away before the block runs.
        ns::RunLoop::main().enqueueBlock([weak, fileName] {
            if (auto page = weak.lock()) page->reloadOnlineVersion(fileName);
        });
    } else if (pOnlineURL && url && url->absoluteString() == pOnlineURL->absoluteString()) {
        // This branch queues no probe, which is what ends the sequence after one refresh.
        pShowsOnlineVersion = true;
        pOnlineURL.reset();
    }
    view.setSuppressesIncrementalRendering(false);
    updatePathLabel();
}

// A set pOnlineURL tells which load failed: it is set just before the online load starts. Other
// failures go to the base class.
void VLNStartPageDocumentViewController::webView_didFailLoadWithError(wk::WebView& view, const ns::ErrorPtr& error) {
    // The online copy answered the probe but not the load: the built-in
    // page is still shown and stays.
    if (pOnlineURL) {
        ns::Log("Online start page not loaded: %@", ns::Id(error ? error->description() : ns::String()));
        pOnlineURL.reset();
        pUseDocumentView = false;
        view.setAllowsNetworkLoads(false);
        view.setSuppressesIncrementalRendering(false);
        return;
    }
    VLNWebKitDocumentViewController::webView_didFailLoadWithError(view, error);
}

// ---- the online copy

void VLNStartPageDocumentViewController::reloadOnlineVersion(const ns::String& fileName) {
    auto url = ns::URL::URLWithString(startPageServerBaseAddress().stringByAppendingString(u"apps/vln/").stringByAppendingString(fileName));
    // A base address without a scheme yields a URL that cannot be asked; no probe is sent or
    // counted then.
    if (!url || !url->scheme()) {
        ns::Log("No start page server address");
        return;
    }
    ns::URLRequest request(url);
    request.setTimeoutInterval(pOnlineTimeout);
    ++pOnlineProbeCount;
    std::weak_ptr<VLNStartPageDocumentViewController> weak = weakSelf<VLNStartPageDocumentViewController>();
    // The probe's body is ignored: its answer only decides whether the web view loads the same
    // request itself. The handler holds the page weakly, so a pending probe does not keep it
    // alive.
    auto task = probeSession().dataTaskWithRequest_completionHandler(
        request, [weak, request](std::optional<ns::Data>, ns::HTTPURLResponsePtr response, ns::ErrorPtr error) {
            // A timeout or a body above the limit ends here as well, before the page's state is
            // touched.
            if (error || !response || response->statusCode() != 200) return;
            auto page = weak.lock();
            auto web = page ? page->webView() : nullptr;
            if (!web) return;
            page->pUseDocumentView = true;
            // The built-in page stays visible until the new one is complete.
            web->setSuppressesIncrementalRendering(true);
            ns::URLCache::sharedURLCache().removeCachedResponseForRequest(request);
            // The address and the network permission must be in place before loadRequest, because
            // requestIsInsideDocumentFolders and the finish and failure callbacks compare against
            // pOnlineURL.
            page->pOnlineURL = request.URL();
            web->setAllowsNetworkLoads(true);
            web->loadRequest(request);
        });
    pOnlineProbeTask = task;
    task->resume();
}

VLNStartPageDocumentViewController::~VLNStartPageDocumentViewController() {
    if (pOnlineProbeTask) pOnlineProbeTask->cancel();
}

// Goes through the built-in page again, so when that has finished loading a new probe follows and
// the count rises.
void VLNStartPageDocumentViewController::reloadLocal() {
    ns::Log("Reload local start page!");
    ns::URLCache::sharedURLCache().removeAllCachedResponses();
    loadMainPage();
}

void VLNStartPageDocumentViewController::updatePathLabel() {
    // Shows a fixed subtitle in place of a path; the label is held weakly and may be gone.
    if (auto label = pPathLabel.lock()) label->setText(ns::LocalizedString(u"VLN_OView_StartPage_Subtitle"));
}
