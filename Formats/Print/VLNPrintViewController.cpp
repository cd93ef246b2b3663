// The print preview: rendering, the page arithmetic of the stacked pages,
// the two interfaces, the options screen and the finish contract.
#include "Formats/Print/VLNPrintViewController.hpp"

#include "Editor/TextView/VLNTextView.hpp"
#include "Formats/Print/NSAttributedString+NYXAdditions_PDF.hpp"
#include "Formats/Print/VLNPrintViewInterface.hpp"
#include "Formats/Share/ShareHost.hpp"
#include "Formats/Share/VLNShareViewController.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/Text/Color.hpp"
#include "Platform/Text/TextStorage.hpp"
#include "Platform/UI/NavigationController.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"
#include "Toolkit/UIView+NYXAdditions.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Renders a text as a PDF, previews it in a web view and hands control back through a finish
// callback. An appearance or a rotation chooses the interface, then updatePreviewViewDidAppear
// fills it, rendering only while pPDFData is empty. Page navigation is worked out from the scroll
// offset and the content height divided by pPageCount. The options screen works on the same
// pPrintOptions record, and a layout change there drops the PDF so that the next appearance
// renders anew. The callback runs before finish drops the text and the PDF.
constexpr float kFewestCharactersPerLine = 10;
constexpr float kMostCharactersPerLine = 140;
// The editor keeps this much of its text area free of text.
constexpr double kEditorSlack = 10;
const ui::Size kPreviewContentSize{600, 700};

ns::String number(ns::Integer value) { return ns::String(std::to_string(value)); }

}  // namespace

// The object must already be owned by a shared_ptr, so this can't be used in a constructor. The
// cast can stay static because the object is known to be of this class.
std::shared_ptr<VLNPrintViewController> VLNPrintViewController::self() {
    return std::static_pointer_cast<VLNPrintViewController>(ui::ViewController::shared_from_this());
}

// ---- life cycle ---------------------------------------------------------------------------

void VLNPrintViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    pOrientationSpecificViewLayoutConstraints.clear();
    // With no type recorded as loaded, the first appearance is sure to build an interface.
    pLoadedViewType = VLNPrintViewTypeNone;
    auto host = ShareHost::registeredHost();
    pPreferredContentSize = host ? host->popoverPrintPreviewPreferredContentSize() : kPreviewContentSize;
    setTitle(ns::LocalizedString(u"VLN_Print_Title"));
}

void VLNPrintViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Pads use the portrait interface whatever their orientation; phones follow the screen.
    // Returning from the options screen also passes through here, which is where a dropped PDF is
    // rendered again.
    if (UIDevice_NYXAdditions::isPadInterface() || UIScreen_NYXAdditions::isPortraitOrientation())
        handleOrientationWillChangeToPortrait();
    else
        handleOrientationWillChangeToLandscape();
}

void VLNPrintViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Does nothing more than set the delegates when viewWillAppear has already produced a PDF. If
    // that rendering gave none, it is tried again here.
    updatePreviewViewDidAppear(true);
}

void VLNPrintViewController::viewWillTransitionToSize(const ui::Size& size) {
    ui::ViewController::viewWillTransitionToSize(size);
    if (UIDevice_NYXAdditions::isPadInterface()) return;
    // Decides by the size the view is about to have. Equal sides count as landscape.
    if (size.width < size.height) handleOrientationWillChangeToPortrait();
    else handleOrientationWillChangeToLandscape();
}

// ---- rendering ----------------------------------------------------------------------------

void VLNPrintViewController::updatePrintOptions() {
    // Loads the stored options once. Later calls return at once, so values changed in the record
    // since then are not overwritten, and callers can use this freely before touching
    // pPrintOptions.
    if (pPrintOptions) return;
    pPrintOptions = VLNPrintOptions::newInstance();
    pPrintOptions->loadPrintOptions();
}

// Callers must run updatePrintOptions first, because the record is used here without a test.
// Without a text it returns null and leaves `pageCount` untouched; a null `pageCount` is passed on
// when the caller doesn't want the count.
std::shared_ptr<ns::Data> VLNPrintViewController::render(ns::Range pages, ns::UInteger* pageCount) {
    if (!pText) return nullptr;
    if (pTextView) pPrintOptions->setBaseFont(pTextView->getBaseFont());
    // The values the options screen shows, also where nothing is stored yet.
    return NSAttributedString_NYXAdditions::createPDFDataWithPageRange_andParameters_pageCount(*pText, pages,
                                                                                             pPrintOptions->rendererParameters(), pageCount);
}

// Brings the web view and the page range label up to date. With no PDF it renders and loads one
// whatever `didAppear` says. With a PDF at hand, false loads it again, as a newly built interface
// needs, and true leaves the web view alone so that an appearance doesn't load the same data
// twice.
void VLNPrintViewController::updatePreviewViewDidAppear(bool didAppear) {
    if (pWebView) {
        pWebView->setDelegate(self());
        pWebView->scrollView()->setDelegate(self());
    }
    // A text that is already set takes precedence over the text view. When the text is taken from
    // the view, any older PDF goes, as it may show something else.
    if (!pText && pTextView) {
        pText = ns::MutableAttributedString(*pTextView->textStorage());
        pPDFData.reset();
    }
    if (!pPDFData) {
        updatePrintOptions();
        if (pTextView) {
            const ui::EdgeInsets insets = pTextView->textContainerInset();
            // Must be written before render reads the record's parameters. It is worked out anew
            // for each preview rendering, so a changed editor width is picked up.
            pPrintOptions->pDictionary()[cPDFPara_TextContentWidth] = pTextView->contentSize().width - insets.left - insets.right;
        }
        // Starts at 0 because render can return before it writes a count.
        ns::UInteger count = 0;
        // A range starting at 1 with length 0 stands for the whole document. The preview shows the
        // full document even when a smaller page range is chosen; that range is applied when
        // printing.
        pPDFData = render(ns::MakeRange(1, 0), &count);
        if (!pPDFData) count = 0;
        ++renderings_;
        // The record and pPageCount have to agree: the options screen works with the record, the
        // page arithmetic here with pPageCount. Both are set before the label is refreshed, since
        // its text may depend on the count.
        pPrintOptions->setCurrentPageCount(count);
        pPageCount = count;
        updatePageRangeDisplay();
        loadPDFIntoWebView();
        return;
    }
    if (!didAppear) {
        loadPDFIntoWebView();
        updatePageRangeDisplay();
    }
}

void VLNPrintViewController::loadPDFIntoWebView() {
    if (!pWebView || !pPDFData) return;
    pWebView->loadData_MIMEType_textEncodingName_baseURL(*pPDFData, u"application/pdf", u"utf-8",
                                                         ns::URL::fileURLWithPath_isDirectory(ns::Bundle::mainBundle()->resourcePath(), true));
}

void VLNPrintViewController::updatePageRangeDisplay() {
    if (!pPageRangeDisplay) return;
    updatePrintOptions();
    switch (pPrintOptions->getPageRangeMode()) {
    case VLNPrintPageRangeModeAll:
        pPageRangeDisplay->setText(ns::LocalizedString(u"VLN_Print_Sw_PagesAll"));
        break;
    case VLNPrintPageRangeModeCurrentPage:
        pPageRangeDisplay->setText(ns::stringWithFormat("%@: %@", ns::LocalizedString(u"VLN_Print_Sw_PagesCurrent"), number(getPreviewCurrentPage())));
        break;
    case VLNPrintPageRangeModeCustom: {
        ns::Range range = pPrintOptions->getPageRangeCustom();
        // The pair 1 and 0 means the whole document, so five pages read "1-5". Otherwise the last
        // page is start plus length minus 1: start 3 and length 4 give "3-6".
        if (range.location == 1 && range.length == 0) range.length = pPageCount;
        const auto first = static_cast<ns::Integer>(range.location);
        pPageRangeDisplay->setText(ns::stringWithFormat("%@: %@-%@", ns::LocalizedString(u"VLN_Print_Lbl_Pages"), number(first),
                                                        number(first + static_cast<ns::Integer>(range.length) - 1)));
        break;
    }
    default:
        pPageRangeDisplay->setText(ns::String());
    }
}

void VLNPrintViewController::updateActionButton() {
    if (!pActionButton) return;
    const char16_t* key = nullptr;
    switch (pActionMode) {
    case VLNPrintActionModePrint: key = u"VLN_Print_Btn_Print"; break;
    case VLNPrintActionModeSave: key = u"VLN_Print_Btn_Save"; break;
    case VLNPrintActionModeEmailAttachment:
    case VLNPrintActionModeMessageAttachment: key = u"VLN_Print_Btn_Attachment"; break;
    case VLNPrintActionModeOpenInApp: key = u"VLN_Print_Btn_OpenInApp"; break;
    // An unlisted mode leaves the button's title as it is.
    default: return;
    }
    pActionButton->setTitle_forState(ns::LocalizedString(key), ui::ControlStateNormal);
}

// ---- the finish contract ------------------------------------------------------------------

void VLNPrintViewController::finish() {
    // The callback is moved out and the member cleared before the call, so a second finish, even
    // one from inside the callback, doesn't report twice. The cleanup comes last because the
    // callback may still need pPDFData.
    auto callback = std::move(pDidFinishCallback);
    pDidFinishCallback = nullptr;
    if (callback) callback(*this);
    cleanupPreviewData();
}

void VLNPrintViewController::cleanupPreviewData() {
    pPDFData.reset();
    pText.reset();
}

// ---- pages of the preview -----------------------------------------------------------------

double VLNPrintViewController::getPreviewPageHeight() {
    if (!pWebView) return 0;
    // Avoids a division by zero when nothing was rendered; the visible height then serves as the
    // page height.
    if (pPageCount == 0) return pWebView->frame().size.height;
    // Takes the pages as equally high: a content height of 4000 with 5 pages gives 800.
    return pWebView->scrollView()->contentSize().height / static_cast<double>(pPageCount);
}

ns::Integer VLNPrintViewController::getPreviewCurrentPage() {
    if (!pWebView) return 1;
    const float height = static_cast<float>(getPreviewPageHeight());
    if (!(height > 0)) return 1;
    const float pages = static_cast<float>(pWebView->scrollView()->contentOffset().y) / height;
    // Rounds to the nearest page top, so the page changes halfway. With pages of 800, an offset of
    // 1300 is 1.625 pages, rounds to 2 and gives page 3. An offset pulled above the top can give 0
    // or less, which callers have to expect.
    return static_cast<ns::Integer>(std::lround(pages)) + 1;
}

double VLNPrintViewController::getYOfPage(ns::Integer page) {
    if (!pWebView) return 0;
    const double end = pWebView->scrollView()->contentSize().height - pWebView->frame().size.height;
    // The offset can't go past the point where the content's end meets the view's lower edge. With
    // 5 pages of 800 and a view 1000 high that is 3000, so page 5 gives 3000 and not 3200.
    return std::min(getPreviewPageHeight() * static_cast<double>(page - 1), end);
}

void VLNPrintViewController::scrollPreviewToPage(ns::Integer page) {
    if (!pWebView) return;
    pWebView->scrollView()->setContentOffset_animated({0, getYOfPage(page)}, true);
}

void VLNPrintViewController::scrollPreviewToTop() { scrollPreviewToPage(1); }

// Asks for the page after the last. Its top would be the end of the content, so getYOfPage always
// cuts it back to the lowest offset, also when the last page is higher than the view.
void VLNPrintViewController::scrollPreviewToBottom() { scrollPreviewToPage(static_cast<ns::Integer>(pPageCount) + 1); }

void VLNPrintViewController::scrollPreviewToNext() {
    const ns::Integer page = getPreviewCurrentPage();
    // On the last page it scrolls to that same page, which lines it up again instead of going past
    // the end.
    scrollPreviewToPage(page < static_cast<ns::Integer>(pPageCount) ? page + 1 : page);
}

void VLNPrintViewController::scrollPreviewToPrevious() {
    if (!pWebView) return;
    const ns::Integer page = getPreviewCurrentPage();
    if (page <= 1) {
        scrollPreviewToPage(1);
        return;
    }
    // Just below a page's top the user means the page before it.
    const double below = pWebView->scrollView()->contentOffset().y - getYOfPage(page);
    scrollPreviewToPage(below < cPreviousPageSlack ? page - 1 : page);
}

void VLNPrintViewController::onPageButtonsTap(ui::Control& sender) {
    switch (sender.tag()) {
    case VLNPrintPageButtonFirst: scrollPreviewToTop(); break;
    case VLNPrintPageButtonPrevious: scrollPreviewToPrevious(); break;
    case VLNPrintPageButtonNext: scrollPreviewToNext(); break;
    case VLNPrintPageButtonLast: scrollPreviewToBottom(); break;
    default: break;
    }
}

// ---- orientation --------------------------------------------------------------------------

void VLNPrintViewController::handleOrientationWillChangeToPortrait() {
    // The order matters: the interface is put in place first, then the button title and the PDF
    // are applied to it. When the type is unchanged the first step does nothing, and the other two
    // still refresh the view.
    loadPrintOptionsViewWithType(VLNPrintViewTypePortrait);
    updateActionButton();
    updatePreviewViewDidAppear(false);
}

void VLNPrintViewController::handleOrientationWillChangeToLandscape() {
    loadPrintOptionsViewWithType(VLNPrintViewTypeLandscape);
    updateActionButton();
    updatePreviewViewDidAppear(false);
}

void VLNPrintViewController::loadPrintOptionsViewWithType(ns::Integer type) {
    if (pLoadedViewType == type) return;
    auto made = VLNPrintViewInterface::makeInterface(*this, type, view()->bounds());
    // The type is recorded only after a view was made, so a failed attempt leaves the old
    // interface in place and the next call tries again.
    if (!made) return;
    pLoadedViewType = type;
    embedOrientationSpecificView(made);
}

void VLNPrintViewController::embedOrientationSpecificView(const ui::ViewPtr& made) {
    if (auto host = ShareHost::registeredHost()) host->applyThemeForView(*made);
    auto root = view();
    // The constraints refer to the old view and are held by the root, so they are taken off before
    // that view is removed. Keeping them in the member is what makes this possible at the next
    // change.
    for (const auto& constraint : pOrientationSpecificViewLayoutConstraints) root->removeConstraint(constraint.get());
    pOrientationSpecificViewLayoutConstraints.clear();
    if (pOrientationSpecificView) pOrientationSpecificView->removeFromSuperview();
    pOrientationSpecificView = made;
    made->setFrame(root->bounds());
    root->addSubview(made);
    using Attribute = ui::LayoutAttribute;
    // Ties the four edges to the root's with multiplier 1 and constant 0, so the interface follows
    // the root when its size changes.
    for (auto [attribute, other] : {std::pair{Attribute::Leading, Attribute::Leading}, std::pair{Attribute::Trailing, Attribute::Trailing},
                                    std::pair{Attribute::Top, Attribute::Top}, std::pair{Attribute::Bottom, Attribute::Bottom}}) {
        pOrientationSpecificViewLayoutConstraints.push_back(
            ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
                made, attribute, ui::LayoutRelation::Equal, root, other, 1, 0));
    }
    root->addConstraints(pOrientationSpecificViewLayoutConstraints);
    // Lays out at once, so code that runs next sees frames that fit the new interface.
    root->layoutIfNeeded();
}

// ---- buttons and the options screen -------------------------------------------------------

void VLNPrintViewController::onPrintButtonTap(ui::Control&) {
    updatePrintOptions();
    const ns::UInteger mode = pPrintOptions->getPageRangeMode();
    // For the whole document the preview's PDF is handed over as it is. The other two modes
    // replace it with a rendering of the chosen pages.
    if (mode == VLNPrintPageRangeModeCurrentPage || mode == VLNPrintPageRangeModeCustom) {
        const ns::Range pages = mode == VLNPrintPageRangeModeCurrentPage
                                    ? ns::MakeRange(static_cast<ns::UInteger>(std::max<ns::Integer>(getPreviewCurrentPage(), 1)), 1)
                                    : pPrintOptions->getPageRangeCustom();
        // Pages outside the range are still laid out: breaks and footers stay the preview's.
        pPDFData = render(pages, nullptr);
    }
    finish();
}

void VLNPrintViewController::onPrintOptionsButtonTap(ui::Control&) { performSegueWithIdentifier(cVLNSeguePushPrintOptionsViewController); }

void VLNPrintViewController::onCancelButtonTap(ui::Control&) {
    // Dropping the data before finish means the callback finds no PDF, which sets a cancel apart
    // from a print.
    cleanupPreviewData();
    finish();
}

void VLNPrintViewController::performSegueWithIdentifier(const ns::String& identifier) {
    if (identifier != cVLNSeguePushPrintOptionsViewController) return;
    auto options = std::make_shared<VLNPrintOptionsViewController>();
    preparePrintOptionsViewController(*options);
    // Without a navigation controller the screen is prepared but not shown.
    if (auto navigation = navigationController()) navigation->pushViewController_animated(options, true);
}

void VLNPrintViewController::preparePrintOptionsViewController(VLNPrintOptionsViewController& options) {
    updatePrintOptions();
    // The screen gets this record, so its changes show up here without being copied back. It has
    // to be set before the line length is adapted below, as that step writes to the screen's
    // record.
    options.pPrintOptions = pPrintOptions;
    options.pPreferredContentSize = pPreferredContentSize;
    updateCharsPerLineForAdaptToEditor(options);
    // The callbacks hold the preview weakly, so the options screen doesn't keep it alive. Once the
    // preview is gone they do nothing.
    std::weak_ptr<VLNPrintViewController> weak = self();
    options.setDidCancelCallback([weak](VLNPrintOptionsViewController& screen) {
        if (auto preview = weak.lock()) preview->printOptionsViewControllerDidPressCancelButton(screen);
    });
    options.setDidChangePrintOptionsCallback([weak](VLNPrintOptionsViewController& screen) {
        if (auto preview = weak.lock()) preview->printOptionsViewControllerDidChangePrintOptions(screen);
    });
}

void VLNPrintViewController::printOptionsViewControllerDidPressCancelButton(VLNPrintOptionsViewController&) {
    cleanupPreviewData();
    finish();
}

void VLNPrintViewController::printOptionsViewControllerDidChangePrintOptions(VLNPrintOptionsViewController& options) {
    // Adapts the line length before saving, so the stored record holds the adapted value when
    // adaptation has just been turned on.
    updateCharsPerLineForAdaptToEditor(options);
    updatePrintOptions();
    pPrintOptions->savePrintOptions();
    // Rendered again when the preview reappears.
    pPDFData.reset();
}

float VLNPrintViewController::charactersPerLineForEditorWidth(double textAreaWidth, double digitsWidth) {
    if (!(digitsWidth > 0)) return kFewestCharactersPerLine;
    // `digitsWidth` is the width of ten digits, hence the factor 10. A width of 600 with digits of
    // 80 gives 75 characters. A width of 50 gives 6, which is raised to 10, and a negative width
    // also ends at 10.
    const float quotient = static_cast<float>(textAreaWidth) / static_cast<float>(digitsWidth) * 10.0f;
    const float whole = quotient > 0 ? std::floor(quotient) : 0;
    return std::clamp(whole, kFewestCharactersPerLine, kMostCharactersPerLine);
}

void VLNPrintViewController::updateCharsPerLineForAdaptToEditor(VLNPrintOptionsViewController& options) {
    updatePrintOptions();
    // Without an editor there is no width to adapt to, and with adaptation off the user's own line
    // length must stay.
    if (!pTextView || !pPrintOptions->getAdaptToEditor()) return;
    auto font = pTextView->getBaseFont();
    // Measures ten digits in the editor's base font, in a box wide enough to keep them on one
    // line. Without a font the width is 0, which leads to the fewest characters per line.
    const double digits =
        font ? ui::boundingRectWithSize_options_attributes(u"1234567890", {10000, 100}, ui::StringDrawingUsesLineFragmentOrigin,
                                                           {{ns::FontAttributeName, font}})
                   .size.width
             : 0;
    const ui::EdgeInsets insets = pTextView->textContainerInset();
    const double width = UIView_NYXAdditions::pWidth(*pTextView) - insets.left - insets.right - kEditorSlack;
    options.switchOnAdaptToEditorOptionWithValue(charactersPerLineForEditorWidth(width, digits));
}

// ---- the PDF view's backgrounds -----------------------------------------------------------

void VLNPrintViewController::webViewDidFinishLoad(wk::WebView&) { removeBlackBordersOnWebView(0); }

void VLNPrintViewController::removeBlackBordersOnWebView(int counter) {
    std::weak_ptr<VLNPrintViewController> weak = self();
    // Waits for the web view by calling itself with a counter raised by 1. Once the counter passes
    // the limit, the test below ends the attempts.
    if (!pWebView && counter <= cOutletRetryLimit) {
        ns::RunLoop::main().performAfterDelay(self(), u"removeBlackBordersOnWebView:", ns::Id(counter + 1), cOutletRetryDelay,
                                              [weak, counter] {
                                                  if (auto preview = weak.lock()) preview->removeBlackBordersOnWebView(counter + 1);
                                              });
        return;
    }
    auto web = pWebView;
    if (!web) return;
    // Hidden until the delayed pass has cleared the backgrounds, so they don't show in between.
    // The block holds the web view itself, so the same view is shown again even if pWebView has
    // changed by then.
    web->setHidden(true);
    ns::RunLoop::main().performAfterDelay(self(), u"clearWebViewBackgrounds", {}, cBackgroundPassDelay, [web] {
        UIView_NYXAdditions::callBlockRecursively(web, [](const ui::ViewPtr& view) { view->setBackgroundColor(ui::Color::clearColor()); });
        web->setHidden(false);
    });
}
