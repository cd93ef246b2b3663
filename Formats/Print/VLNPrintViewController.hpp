// The print preview: the screen between the share menu and every PDF it
// hands on (print, save, mail, message, another app). It snapshots the
// editor's styled text, renders it with the stored print options, shows the
// pages in a web view with page buttons and a page-range line, opens the
// options screen, and renders again when it reappears after a layout
// change there. The action button renders the chosen pages and hands the
// PDF to the finish callback; cancelling, here or on the options screen,
// hands none.
//
// Finish contract: the callback gets the screen and must take pPDFData
// during the call (nil: the user cancelled, or nothing could be rendered);
// the text snapshot and the PDF are dropped right after it.
//
// Example (as the share menu pushes it):
//   auto preview = std::make_shared<VLNPrintViewController>();
//   preview->setPTextView(textView);  preview->setPActionMode(VLNPrintActionModeSave);
//   preview->setDidFinishCallback([](VLNPrintViewController& screen) { use(screen.pPDFData); });
//   navigation->pushViewController_animated(preview, true);
#pragma once

#include "Formats/Print/VLNPrintOptions.hpp"
#include "Formats/Print/VLNPrintOptionsViewController.hpp"
#include "Platform/Foundation/StyledText/MutableAttributedString.hpp"
#include "Platform/Foundation/Values/Data.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/PopoverController.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Platform/Web/WebView.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VLNTextView;

inline const ns::String cVLNSeguePushPrintOptionsViewController = u"VLNSeguePushPrintOptionsViewController";

// The tags of the page buttons.
enum VLNPrintPageButtonTag : ns::Integer {
    VLNPrintPageButtonFirst = 100,
    VLNPrintPageButtonPrevious = 101,
    VLNPrintPageButtonNext = 102,
    VLNPrintPageButtonLast = 103,
};

// Which orientation-specific interface is loaded.
enum VLNPrintViewType : ns::Integer {
    VLNPrintViewTypeNone = 0,
    VLNPrintViewTypePortrait = 1,
    VLNPrintViewTypeLandscape = 2,
};

class VLNPrintViewController : public ui::ViewController, public wk::WebViewDelegate, public ui::ScrollViewDelegate {
public:
    using FinishCallback = std::function<void(VLNPrintViewController&)>;

    // How long the did-finish-load pass waits for the web view outlet, and
    // how often it tries.
    static constexpr double cOutletRetryDelay = 0.025;
    static constexpr int cOutletRetryLimit = 80;
    static constexpr double cBackgroundPassDelay = 0.5;
    // An offset closer than this below a page's top counts as that top.
    static constexpr double cPreviousPageSlack = 20;

    ns::String className() const override { return u"VLNPrintViewController"; }

    // ---- set by the caller
    std::shared_ptr<VLNTextView> pTextView;
    ns::UInteger pActionMode = 0;
    std::weak_ptr<ui::PopoverController> pPopoverController;
    void setPTextView(std::shared_ptr<VLNTextView> textView) { pTextView = std::move(textView); }
    void setPActionMode(ns::UInteger mode) { pActionMode = mode; }
    void setDidFinishCallback(FinishCallback callback) { pDidFinishCallback = std::move(callback); }

    // ---- state
    std::optional<ns::MutableAttributedString> pText;
    std::shared_ptr<ns::Data> pPDFData;
    ns::UInteger pPageCount = 0;
    VLNPrintOptionsPtr pPrintOptions;
    ui::Size pPreferredContentSize;

    // ---- the orientation-specific interface (see VLNPrintViewInterface)
    std::shared_ptr<wk::WebView> pWebView;
    std::shared_ptr<ui::Button> pActionButton;
    std::shared_ptr<ui::Label> pPageRangeDisplay;
    ui::ViewPtr pOrientationSpecificView;
    std::vector<ui::LayoutConstraintPtr> pOrientationSpecificViewLayoutConstraints;
    ns::Integer pLoadedViewType = VLNPrintViewTypeNone;

    // How many times the preview was rendered (the whole text, not the
    // action button's pages): what tells a reload from a new rendering.
    int renderingCount() const { return renderings_; }

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(const ui::Size& size) override;

    // ---- rendering and the finish contract
    void finish();
    void cleanupPreviewData();
    void updatePrintOptions();
    void updatePreviewViewDidAppear(bool didAppear);
    void updatePageRangeDisplay();
    void updateActionButton();

    // ---- pages of the preview
    double getPreviewPageHeight();
    ns::Integer getPreviewCurrentPage();
    double getYOfPage(ns::Integer page);
    void scrollPreviewToPage(ns::Integer page);
    void scrollPreviewToTop();
    void scrollPreviewToPrevious();
    void scrollPreviewToNext();
    void scrollPreviewToBottom();
    void onPageButtonsTap(ui::Control& sender);

    // ---- orientation
    void handleOrientationWillChangeToPortrait();
    void handleOrientationWillChangeToLandscape();
    void loadPrintOptionsViewWithType(ns::Integer type);
    void embedOrientationSpecificView(const ui::ViewPtr& view);

    // ---- buttons and the options screen
    void onPrintButtonTap(ui::Control& sender);
    void onPrintOptionsButtonTap(ui::Control& sender);
    void onCancelButtonTap(ui::Control& sender);
    // Pushes the options screen onto the navigation stack, prepared.
    void performSegueWithIdentifier(const ns::String& identifier);
    void preparePrintOptionsViewController(VLNPrintOptionsViewController& options);
    void printOptionsViewControllerDidPressCancelButton(VLNPrintOptionsViewController& options);
    void printOptionsViewControllerDidChangePrintOptions(VLNPrintOptionsViewController& options);
    void updateCharsPerLineForAdaptToEditor(VLNPrintOptionsViewController& options);
    // The editor's characters per line: the width of its text area in
    // "1234567890"s of its base font, within 10 ... 140.
    static float charactersPerLineForEditorWidth(double textAreaWidth, double digitsWidth);

    // ---- the PDF view's backgrounds
    void removeBlackBordersOnWebView(int counter);

    // ---- delegates
    void webViewDidFinishLoad(wk::WebView& webView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { updatePageRangeDisplay(); }
    void scrollViewDidEndDragging_willDecelerate(ui::ScrollView&, bool) override { updatePageRangeDisplay(); }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { updatePageRangeDisplay(); }
    void scrollViewDidEndZooming_withView_atScale(ui::ScrollView&, ui::View*, double) override { updatePageRangeDisplay(); }

private:
    std::shared_ptr<VLNPrintViewController> self();
    void loadPDFIntoWebView();
    // The whole text (or the pages of the range) with the options' parameters.
    std::shared_ptr<ns::Data> render(ns::Range pages, ns::UInteger* pageCount);

    FinishCallback pDidFinishCallback;
    int renderings_ = 0;
};

using VLNPrintViewControllerPtr = std::shared_ptr<VLNPrintViewController>;
