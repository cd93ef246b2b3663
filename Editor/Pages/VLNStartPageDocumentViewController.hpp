// The start page: an HTML page that comes with the app, one per edition and
// interface language ("VLNStart_<edition>_<LANG>.html" in the resource
// folder, the English page as the fallback), replaced by the newer copy on
// the maker's server (base address + "apps/vln/" + the file name) when that
// copy answers 200. Its links go through the preview page's link handling,
// which knows the start page's special paths.
//
// After a built-in page finished loading, the page asks the server exactly
// once. The probe follows no redirect to another host, gives up after
// pOnlineTimeout seconds and refuses bodies above cMaximumOnlineBytes; in
// each of those cases, as with no network or any status but 200, the
// built-in page stays. Only the probed address may load from the network.
//
// Example:
//   auto start = VLNStartPageDocumentViewController::controllerForDocument(document, page, root, context);
//   window->addSubview(start->view());   // the built-in page, then at most one refresh
#pragma once

#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"
#include "Platform/Net/URLSessionTask.hpp"

class VLNStartPageDocumentViewController : public VLNWebKitDocumentViewController {
public:
    static constexpr std::int64_t cMaximumOnlineBytes = 4ll << 20;
    static constexpr double cDefaultOnlineTimeout = 15.0;

    ~VLNStartPageDocumentViewController() override;
    ns::String className() const override { return u"VLNStartPageDocumentViewController"; }
    static std::shared_ptr<VLNStartPageDocumentViewController> controllerForDocument(const VLNDocumentPtr& document,
                                                                                    const VLNPagePtr& page,
                                                                                    const ns::ObjectPtr& root,
                                                                                    const cd::ContextPtr& context);

    // The server's base address (ends with "/"); the build setting unless a
    // host or a test sets another.
    static ns::String startPageServerBaseAddress();
    static void setStartPageServerBaseAddress(const std::optional<ns::String>& address);

    // The part of the bundle identifier after its last "." (empty without one).
    static ns::String editionTail();
    // "VLNStart_<tail>_<language>.html".
    static ns::String startPageFileName(const ns::String& language);

    void loadDocument() override;
    void loadMainPage();
    void reloadOnlineVersion(const ns::String& fileName);
    void reloadLocal();
    void webViewDidFinishLoad(wk::WebView& view) override;
    void webView_didFailLoadWithError(wk::WebView& view, const ns::ErrorPtr& error) override;
    void updatePathLabel() override;

    // Seconds without an answer before the probe gives up.
    double pOnlineTimeout = cDefaultOnlineTimeout;
    // The online copy replaced the built-in page.
    bool pShowsOnlineVersion = false;
    // Probes sent since the page was made.
    int pOnlineProbeCount = 0;

protected:
    bool requestIsInsideDocumentFolders(const ns::URLPtr& url) const override;

private:
    // The page's file in the resource folder is shown.
    bool showsBuiltInPage(const ns::URLPtr& url) const;
    // The online address being loaded (nil when none).
    ns::URLPtr pOnlineURL;
    // The latest probe, cancelled when the page goes away.
    ns::URLSessionTaskPtr pOnlineProbeTask;
};

using VLNStartPageDocumentViewControllerPtr = std::shared_ptr<VLNStartPageDocumentViewController>;
