// The preview page after its content loaded: the scroll bar kept in step,
// the scroll state saved into the document and restored after a load, the
// jump-back history of book anchors, the decision on tapped links (the web
// view never follows one), rotation and the theme's scroll-bar colours.
#include "Editor/Pages/VLNWebKitDocumentViewController.hpp"

#include "Editor/Pages/VLNPageServices.hpp"
#include "Editor/Pages/VLNPreviewLinks.hpp"
#include "Editor/Store/VLNStoredGeometry.hpp"
#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Text/Font.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Platform/UI/Screen.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarView.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarViewController.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace {

// The arrow is followed by a selector that asks for its plain text form, so the title has two
// UTF-16 units and the button gets 2 * 0.6 of the font size as its width.
const ns::String kJumpBackTitle = u"\u21A9\uFE0E";

// A value for a page script: JSON, so quotes and backslashes of a link stay
// data (a crafted fragment is only a name that is not found).
std::string scriptValue(const std::optional<ns::String>& text) {
    if (!text) return "null";
    // Invalid UTF-8 is replaced; with the default handler dump would throw.
    return nlohmann::json(text->UTF8String()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// With content 2000 and visible 600, a saved 1800 becomes 1400 and -20 becomes 0. The early return
// also keeps the upper bound from falling below the lower one, which std::clamp does not allow.
double clampedOffset(double saved, double content, double visible) {
    if (content <= visible) return 0;
    return std::clamp(saved, 0.0, content - visible);
}

}  // namespace

bool VLNWebKitDocumentViewController::isGermanInterface() { return ns::LocalizedString(u"VLN_General_UILanguage") == u"DE"; }

// ---- the scroll bar

void VLNWebKitDocumentViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto web = webView();
    if (!web) return;
    if (pIsEPUB) {
        // The book's frames grow after they loaded: take the page's height.
        const std::string answer = web->stringByEvaluatingJavaScriptFromString(u"document.height").UTF8String();
        double height = 0;
        auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), height);
        // The whole answer must be one number: an empty text or 12px keeps the old content size.
        if (error == std::errc() && end == answer.data() + answer.size() && height >= 0) {
            // Switched back on two lines down; an exit added between them would leave the page
            // without touch.
            web->setUserInteractionEnabled(false);
            scrollView.setContentSize(ui::Size{scrollView.contentSize().width, height});
            web->setUserInteractionEnabled(true);
        }
    }
    updateScrollbar();
}

void VLNWebKitDocumentViewController::onWebViewTap() { updateScrollbar(); }

// ---- scroll state

void VLNWebKitDocumentViewController::saveCurrentScrollPosition() {
    auto web = webView();
    if (!pManageScrollPosition || !pDocument || !web) return;
    auto scroll = web->scrollView();
    pDocument->setPScrollContainerSize(ns::StringFromSize(scroll->frame().size));
    // Offset and content size belong together, since the restore needs both and leaves the scroll
    // view alone when one is missing.
    pDocument->setPScrollContentOffset(ns::StringFromPoint(scroll->contentOffset()));
    pDocument->setPScrollContentSize(ns::StringFromSize(scroll->contentSize()));
}

// Does not scroll at once but starts a one-shot timer; the saved values are applied when it fires.
// The block holds the page weakly, so a page closed meanwhile is not kept alive by it.
void VLNWebKitDocumentViewController::restoreScrollPosition() {
    if (!pManageScrollPosition) return;
    // Only the newest load's restore may run.
    if (pScrollPositionRestoreTimer) pScrollPositionRestoreTimer->invalidate();
    std::weak_ptr<VLNWebKitDocumentViewController> weak = weakSelf<VLNWebKitDocumentViewController>();
    pScrollPositionRestoreTimer = ns::Timer::scheduledTimerWithTimeInterval_repeats_block(
        cScrollPositionRestoreDelay, false, [weak](ns::Timer&) {
            if (auto page = weak.lock()) page->onScrollPositionRestoreTimer();
        });
}

void VLNWebKitDocumentViewController::onScrollPositionRestoreTimer() {
    auto web = webView();
    if (web && pDocument && !pIsMultimediaFile) {
        const auto size = pDocument->scrollContentSize();
        const auto offset = pDocument->scrollContentOffset();
        if (size && offset) {
            auto scroll = web->scrollView();
            const ui::Size visible = scroll->frame().size;
            // Clamped against the frame of now, not the saved one: the container may have another
            // size since, for example after a rotation.
            const double x = clampedOffset(offset->x, size->width, visible.width);
            const double y = clampedOffset(offset->y, size->height, visible.height);
            // The zoom is not stored but derived from the widths: saved content 640 wide in a
            // frame of 320 gives 2. Narrower content gives 1, as does a frame without width, which
            // would otherwise divide by zero.
            const double zoom = visible.width > 0 ? std::max(1.0, size->width / visible.width) : 1.0;
            // The order matters: zooming changes a scroll view's content size and offset, so the
            // saved size follows it, and the offset comes last, when there is content to scroll
            // in.
            scroll->setZoomScale(zoom);
            scroll->setContentSize(*size);
            scroll->setContentOffset(ui::Point{x, y});
        }
    }
    // Runs also when nothing was restored, so no fired timer is kept and the bar is brought up to
    // date.
    pScrollPositionRestoreTimer.reset();
    updateScrollbar();
}

// ---- the jump-back history

void VLNWebKitDocumentViewController::createJumpBackButton() {
    pJumpBackButton = ui::Button::buttonWithType(ui::ButtonType::System);
    pJumpBackButton->setTitle_forState(kJumpBackTitle, 0);
    if (auto colors = VLNPageServicesRegistry::shared().currentScrollbarColors())
        pJumpBackButton->setTintColor(colors->pScrollbarDarkOutlineColor);
    // Sized to its title in the bold system font: one glyph slot per
    // UTF-16 unit of the fixed metrics.
    const auto font = ui::Font::boldSystemFontOfSize(cJumpBackButtonFontSize);
    pJumpBackButton->setFrame(ui::Rect{{0, 0}, {0.6 * cJumpBackButtonFontSize * kJumpBackTitle.length(), font->lineHeight()}});
    auto bar = pScrollbarViewController->view();
    const double offset = UIDevice_NYXAdditions::isPadInterface() ? cJumpBackButtonTabletOffset : cJumpBackButtonPhoneOffset;
    // After setFrame, because the vertical centre is read back from that frame; only the
    // horizontal one is moved from the bar's middle.
    pJumpBackButton->setCenter(ui::Point{bar->bounds().size.width / 2 + offset, pJumpBackButton->center().y});
    pJumpBackButton->setHidden(true);
    std::weak_ptr<VLNWebKitDocumentViewController> weak = weakSelf<VLNWebKitDocumentViewController>();
    pJumpBackButton->addHandler_forControlEvents(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->onJumpBackButtonTap();
        },
        ui::ControlEventTouchUpInside);
    bar->addSubview(pJumpBackButton);
}

// Takes back the newest jump: the offsets form a stack filled by navigateToAnchor. With 0 and 850
// stored, the first tap goes to 850, and the second goes to 0 and hides the button.
void VLNWebKitDocumentViewController::onJumpBackButtonTap() {
    if (pScrollHistory.empty()) return;
    if (pScrollHistory.size() == 1) pJumpBackButton->setHidden(true);
    const double y = pScrollHistory.back();
    pScrollHistory.pop_back();
    auto web = webView();
    if (!web) return;
    if (pScrollbarViewController)
        pScrollbarViewController->setCurrentPosition_pageHeight_totalDocumentHeight(y, web->frame().size.height,
                                                                                    web->scrollView()->contentSize().height);
    web->scrollView()->setContentOffset(ui::Point{0, y});
}

// ---- links

bool VLNWebKitDocumentViewController::shouldStartLinkRequest(wk::WebView&, const ns::URLRequest& request, wk::NavigationType type) {
    const ns::String link = request.URL() ? request.URL()->absoluteString() : ns::String();
    if (link.length() > VLNPreviewLinks::cMaximumLinkLength) {
        ns::Log("Link dropped: %d characters is too long", link.length());
        return false;
    }
    const VLNLinkTarget target = VLNPreviewLinks::targetForLink(link, isGermanInterface(), !UIDevice_NYXAdditions::isPadInterface());
    // An app address is only a preference: when no app can open it, the web address is handled
    // below like that of a plain link.
    if (target.appAddress) {
        auto app = ns::URL::URLWithString(*target.appAddress);
        auto& system = ui::OpenURLService::shared();
        if (app && system.canOpenURL(*app)) {
            system.openURL(app);
            return false;
        }
    }
    // In a book a link is tried as a jump first; navigateToAnchor itself passes it on to
    // openLinkOutsideThePage when no chapter fits.
    if (pIsEPUB) {
        navigateToAnchor(target.webAddress, type);
        return false;
    }
    openLinkOutsideThePage(target.webAddress, type);
    return false;
}

void VLNWebKitDocumentViewController::openLinkOutsideThePage(const ns::String& link, wk::NavigationType type) {
    // Loads of this type end here, so they open neither a browser nor another app.
    if (type == wk::NavigationType::Other) return;
    switch (VLNPreviewLinks::routeForAddress(link)) {
    case VLNLinkRoute::InAppBrowser:
        VLNPageServicesRegistry::shared().showSafariControllerWithURL_alternativeURL_reopenKeyboard(ns::URL::URLWithString(link),
                                                                                                  nullptr, true);
        return;
    case VLNLinkRoute::OtherApp: {
        auto url = ns::URL::URLWithString(link);
        if (!url || !ui::OpenURLService::shared().openURL(url))
            ns::Log("No app opens the link: %@", ns::Id(VLNPreviewLinks::loggedAddress(link)));
        return;
    }
    case VLNLinkRoute::Refused:
        ns::Log("Refused link: %@", ns::Id(VLNPreviewLinks::loggedAddress(link)));
        return;
    }
}

// Example: a link ending in t/ch2.html#n5 yields the name ch2.html and the fragment n5, and the
// page is asked for jumpToAnchor("ch2.html", "n5"). Folders do not count, as the anchors carry
// only file names. If that fails, the chapter's start is tried, and then the link is opened
// outside the book.
void VLNWebKitDocumentViewController::navigateToAnchor(const ns::String& link, wk::NavigationType type) {
    auto web = webView();
    if (!web) return;
    // The anchor names of the book page are the chapters' file names, and
    // the fragment is the element's id or name, both without escapes.
    ns::String name;
    std::optional<ns::String> fragment;
    if (auto url = ns::URL::URLWithString(link)) {
        name = url->path().lastPathComponent();
        // a%20b becomes a b; a text whose escapes cannot be decoded is used as it came.
        if (auto raw = url->fragment()) fragment = raw->stringByRemovingPercentEncoding().value_or(*raw);
    } else {
        name = link.lastPathComponent();
    }
    // Stored before the script runs, since a successful jump changes the offset.
    pScrollHistory.push_back(static_cast<float>(web->scrollView()->contentOffset().y));
    pJumpBackButton->setHidden(false);
    const std::string anchor = scriptValue(name);
    ns::String answer = web->stringByEvaluatingJavaScriptFromString(ns::String("jumpToAnchor(" + anchor + ", " + scriptValue(fragment) + ")"));
    if (answer == u"NO" && fragment)
        answer = web->stringByEvaluatingJavaScriptFromString(ns::String("jumpToAnchor(" + anchor + ", null)"));
    if (answer != u"NO") return;
    // Takes back the entry pushed above. Earlier jumps keep the button visible; it goes only when
    // this was the sole entry.
    if (!pScrollHistory.empty()) pScrollHistory.pop_back();
    if (pScrollHistory.empty()) pJumpBackButton->setHidden(true);
    openLinkOutsideThePage(link, type);
}

// ---- rotation

void VLNWebKitDocumentViewController::updateViewConstraints() {
    if (pScrollbarTrailingConstraint)
        pScrollbarTrailingConstraint->setConstant(ui::Screen::mainScreen().orientation() == ui::InterfaceOrientation::Portrait ? 0 : 2);
    if (isViewLoaded()) layoutPageViews(view()->bounds().size);
}

void VLNWebKitDocumentViewController::viewWillTransitionToSize(const ui::Size& size) {
    VLNDocumentViewController::viewWillTransitionToSize(size);
    std::weak_ptr<VLNWebKitDocumentViewController> weak = weakSelf<VLNWebKitDocumentViewController>();
    // The steps run once the transition has finished: the page has its new size.
    ns::RunLoop::main().enqueueBlock([weak, size] {
        auto page = weak.lock();
        if (!page || !page->isViewLoaded()) return;
        // The frame comes first, because the next two steps read the view's bounds: the layout,
        // and the fit, which on a phone turned from 320 to 480 wide asks for 436 instead of 276.
        page->view()->setFrame(ui::Rect{page->view()->frame().origin, size});
        page->updateViewConstraints();
        page->ePubContentFitToWidth();
        page->handleViewDidRotate();
    });
}

void VLNWebKitDocumentViewController::handleViewDidRotate() {
    updateScrollbar();
    auto web = webView();
    // PDFs and multimedia files keep their zoom; other pages go back to 1.
    if (!web || pIsPDF || pIsMultimediaFile) return;
    web->scrollView()->setZoomScale_animated(1.0, true);
}

// ---- theme

void VLNWebKitDocumentViewController::viewWillAppear(bool animated) {
    VLNDocumentViewController::viewWillAppear(animated);
    // Fetched on each appearance, since no observer is registered while the page is off screen and
    // a theme change then goes unnoticed.
    applyCurrentThemeForScrollbar();
    registerToNotificationCenter();
}

void VLNWebKitDocumentViewController::viewWillDisappear(bool animated) {
    VLNDocumentViewController::viewWillDisappear(animated);
    unregisterFromNotificationCenter();
    saveCurrentScrollPosition();
}

void VLNWebKitDocumentViewController::registerToNotificationCenter() {
    // A page that appears twice in a row keeps its one observer; a second would overwrite the
    // token needed to remove the first.
    if (pThemeObserver) return;
    std::weak_ptr<VLNWebKitDocumentViewController> weak = weakSelf<VLNWebKitDocumentViewController>();
    pThemeObserver = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNThemeManagerDidChangeThemeNotification, {}, [weak](const ns::Notification&) {
            if (auto page = weak.lock()) page->onThemeDidChangeNotification();
        });
}

void VLNWebKitDocumentViewController::unregisterFromNotificationCenter() {
    if (!pThemeObserver) return;
    ns::NotificationCenter::defaultCenter().removeObserver(pThemeObserver);
    pThemeObserver.reset();
}

void VLNWebKitDocumentViewController::onThemeDidChangeNotification() {
    // Books are white in every theme.
    if (pIsEPUB && isViewLoaded()) view()->setBackgroundColor(ui::Color::whiteColor());
    applyCurrentThemeForScrollbar();
}

void VLNWebKitDocumentViewController::applyCurrentThemeForScrollbar() {
    auto colors = VLNPageServicesRegistry::shared().currentScrollbarColors();
    auto track = pScrollbarViewController ? pScrollbarViewController->pScrollbarView() : nullptr;
    // Without theme colours or a bar there is nothing to set, and the bar keeps its look.
    if (!colors || !track) return;
    track->setPLightOutlineColor(colors->pScrollbarLightOutlineColor);
    track->setPDarkOutlineColor(colors->pScrollbarDarkOutlineColor);
    track->setPFillColor(colors->pScrollbarFillColor);
    track->setPThumbFillColor(colors->pScrollbarThumbFillColor);
}
