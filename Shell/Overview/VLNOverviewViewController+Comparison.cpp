// Compare and Changes on the two selected pages: the alerts that say equal,
// how different, or that the two cannot be compared, and the change page
// that opens as a new untitled document.
#include "Shell/Overview/VLNOverviewViewController.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/Comparison/VLNChangeMarkup.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"

namespace {

// A missing page, or a page without a document, counts as not editable and so sends Compare to the
// percentage.
bool editable(const VLNPagePtr& page) {
    auto document = page ? page->pDocument() : nullptr;
    return document && document->pIsEditable();
}

// A missing page is passed on as a null document, and an absent text stays an empty optional up to
// compareTexts, which therefore has to deal with it.
std::optional<ns::String> comparisonText(const VLNPagePtr& page) {
    return VLNPageComparison::comparisionStringForDocument(page ? page->pDocument() : nullptr);
}

}  // namespace

// One page that is not editable is enough to switch from the whole-text comparison to the
// percentage. Without two selected pages nothing happens, and nothing is reported either.
void VLNOverviewViewController::executeCompare() {
    if (!pCompareFirstPage || !pCompareSecondPage) return;
    const bool both = editable(pCompareFirstPage) && editable(pCompareSecondPage);
    // The reported value is 0 when both pages are editable and 1 otherwise; executeChanges uses
    // the same category and action and differs in the label.
    VLNAnalytics::sharedInstance().reportCategory_action_label_value(u"FILE", u"FILE_Compare", u"Compare", ns::Id(ns::Integer{both ? 0 : 1}));
    const auto first = comparisonText(pCompareFirstPage), second = comparisonText(pCompareSecondPage);
    if (both) doTextCompareWithFirstText_andSecondText_trimUnchangedText(first, second, false);
    else doPercentageCompareWithFirstText_andSecondText(first, second);
}

// Unlike executeCompare, this takes the text route whatever the pages are; `both` only feeds the
// reported value.
void VLNOverviewViewController::executeChanges() {
    if (!pCompareFirstPage || !pCompareSecondPage) return;
    const bool both = editable(pCompareFirstPage) && editable(pCompareSecondPage);
    VLNAnalytics::sharedInstance().reportCategory_action_label_value(u"FILE", u"FILE_Compare", u"Diff", ns::Id(ns::Integer{both ? 0 : 1}));
    doTextCompareWithFirstText_andSecondText_trimUnchangedText(comparisonText(pCompareFirstPage), comparisonText(pCompareSecondPage), true);
}

void VLNOverviewViewController::doTextCompareWithFirstText_andSecondText_trimUnchangedText(const std::optional<ns::String>& first,
                                                                                         const std::optional<ns::String>& second,
                                                                                         bool trim) {
    // Trimming selects the Changes mode, otherwise WholeText. The percentage route below passes
    // the same pDiffOptions, so a change to them affects all three modes.
    showOutcome(VLNPageComparison::compareTexts(first, second, trim ? VLNPageComparison::Mode::Changes : VLNPageComparison::Mode::WholeText,
                                                pDiffOptions));
}

void VLNOverviewViewController::doPercentageCompareWithFirstText_andSecondText(const std::optional<ns::String>& first,
                                                                                const std::optional<ns::String>& second) {
    showOutcome(VLNPageComparison::compareTexts(first, second, VLNPageComparison::Mode::Percentage, pDiffOptions));
}

// Both comparison routes end here. The outcome is kept before anything is shown, because a change
// page dismisses this overview. `fraction` is read only for Different and `markup` only for
// ChangePage.
void VLNOverviewViewController::showOutcome(const VLNPageComparison::Outcome& outcome) {
    pLastComparison = outcome;
    switch (outcome.kind) {
    case VLNPageComparison::Outcome::Kind::Equal: showComparedDocumentsEqualAlert(); break;
    case VLNPageComparison::Outcome::Kind::Different: showComparedDocumentsNotEqualAlertWithPercentDifference(outcome.fraction); break;
    case VLNPageComparison::Outcome::Kind::NotComparable: showComparedDocumentsNotComparableAlert(); break;
    case VLNPageComparison::Outcome::Kind::ChangePage: openNewPageWithDiffOutput(outcome.markup); break;
    }
}

void VLNOverviewViewController::showComparedDocumentsEqualAlert() {
    NYXAlertView::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_OView_Title_DocumentsEqual"), ns::LocalizedString(u"VLN_OView_Message_DocumentsEqual"),
                                                             nullptr);
}

// The localized message serves as the format string, so each translation needs a placeholder that
// fits the one percent string passed in.
void VLNOverviewViewController::showComparedDocumentsNotEqualAlertWithPercentDifference(double fraction) {
    NYXAlertView::showSimpleWithTitle_message_withCompletion(
        ns::LocalizedString(u"VLN_OView_Title_DocumentsNotEqual"),
        ns::stringWithFormat(ns::LocalizedString(u"VLN_OView_Message_DocumentsNotEqual"), VLNChangeMarkup::percentStringForFraction(fraction)), nullptr);
}

void VLNOverviewViewController::showComparedDocumentsNotComparableAlert() {
    NYXAlertView::showSimpleWithTitle_message_withCompletion(ns::LocalizedString(u"VLN_OView_Title_DocumentsNotComparable"),
                                                             ns::LocalizedString(u"VLN_OView_Message_DocumentsNotComparable"), nullptr);
}

// The page is opened in steps: dismiss the overview, put up the waiting alert if the markup calls
// for it, then build the document after cOpenPageDelay. The blocks copy the markup, since the
// reference may be dead by the time they run.
void VLNOverviewViewController::openNewPageWithDiffOutput(const ns::String& markup) {
    // Weak pointers keep the pending blocks from holding the overview or the root alive.
    std::weak_ptr<VLNOverviewViewController> weak = self();
    std::weak_ptr<VLNRootViewController> weakRoot = pRootViewController_;
    dismissViewControllerAnimated_completion(true, [weak, weakRoot, markup] {
        // Integer division rounds down: a length of 2047 logs as 1, and anything under 1024 as 0.
        const ns::Integer kilobytes = markup.length() / 1024;
        ns::Log("Comparison markdown size = %ldkb", static_cast<long>(kilobytes));
        auto root = weakRoot.lock();
        if (root && needsWaitingAlertForMarkup(markup)) {
            auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(ns::LocalizedString(u"VLN_Dialog_Wait"), std::nullopt,
                                                                                                std::nullopt, {});
            // The root gets hold of the alert because this block ends long before the page is
            // ready. The alert has no buttons, so the user cannot close it with one. Showing it
            // ahead of the delay gives the main run loop a chance to draw it before the document
            // is built there.
            root->pProgressOnUpdatePageViewController = alert;
            alert->show();
        }
        if (!root) return;
        // The overview may be gone once it left the screen; the page needs only the root.
        ns::RunLoop::main().performAfterDelay(root, u"openNewPageWithMarkdown:", ns::Id(), cOpenPageDelay, [weak, weakRoot, markup] {
            // Both pointers are locked anew because either object may have gone during the delay;
            // a null root ends quietly in openNewPageWithMarkdown_forRoot.
            if (auto overview = weak.lock()) overview->openNewPageWithMarkdown(markup);
            else openNewPageWithMarkdown_forRoot(markup, weakRoot.lock());
        });
    });
}

void VLNOverviewViewController::openNewPageWithMarkdown(const ns::String& markup) {
    // Uses the root the overview has at the time of the call, not one captured before the
    // dismissal.
    openNewPageWithMarkdown_forRoot(markup, pRootViewController());
}

// Works without an overview instance, which is why the delayed block can call it after the
// overview is gone.
void VLNOverviewViewController::openNewPageWithMarkdown_forRoot(const ns::String& markup, const std::shared_ptr<VLNRootViewController>& root) {
    if (!root) return;
    auto document = root->createUntitledDocument();
    // The contents must be set before the save, or the local copy would lack the markup, and both
    // must be done before the root opens the document and imports it.
    document->setPContents(ns::Data::fromString(markup.UTF8String()));
    document->saveLocalCopyWithExtension(u"txt");
    // The root imports the contents into a new converter and shows the page.
    root->openNewPageWithDocument(document, VLNOpenFileModeEditOriginalFile);
}
