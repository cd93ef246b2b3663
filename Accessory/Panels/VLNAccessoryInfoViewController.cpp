// The statistics panel: its labels, the position figures on the main
// thread, and the text figures on its queue, posted back label by label.
#include "Accessory/Panels/VLNAccessoryInfoViewController.hpp"

#include "Accessory/Bar/VLNAccessoryEnvironment.hpp"
#include "Accessory/Bar/VLNAccessoryViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPanelTexts.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Runtime/Operation.hpp"
#include "Platform/Foundation/Runtime/OperationQueue.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Label.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"

namespace figures = VLNAccessoryInfoFigures;

namespace {

// The value column gets what the caption column leaves of the width: 314 - 170 = 144.
constexpr double kPanelWidth = 314;
constexpr double kRowHeight = 21;
constexpr double kCaptionWidth = 170;
// The key under which the delayed start is scheduled and cancelled. Scheduling and both cancel
// calls must use the same string, or a cancel would miss the pending start.
const ns::String kDelayedStartSelector = u"refreshTextInfoDelayedStart";

// An operation that hands itself to its work, which reads its cancel flag.
class TextInfoOperation final : public ns::Operation {
public:
    explicit TextInfoOperation(std::function<void(const ns::Operation&)> work) : work_(std::move(work)) {}

protected:
    void main() override { work_(*this); }

private:
    std::function<void(const ns::Operation&)> work_;
};

using VLNAccessoryPanelTexts::localized;

}  // namespace

VLNAccessoryInfoViewController::VLNAccessoryInfoViewController(const ns::String& nibName)
    : VLNAccessoryChildViewController(nibName, u"EDIT_Info") {}

// The queue is null until viewDidLoad has run, so a panel that was never shown has nothing to
// cancel. Operations hold the panel weakly and can outlive it; the cancel flag tells them to stop
// early.
VLNAccessoryInfoViewController::~VLNAccessoryInfoViewController() {
    if (pOperationQueue) pOperationQueue->cancelAllOperations();
}

void VLNAccessoryInfoViewController::loadView() {
    // The interface: one row per figure, its caption left and its value label right.
    const auto& rows = figures::captions();
    // The height follows the number of captions, so a new figure makes the panel taller by itself:
    // ten rows would give 10 * 21 = 210.
    auto root = std::make_shared<ui::View>(ui::MakeRect(0, 0, kPanelWidth, static_cast<double>(rows.size()) * kRowHeight));
    setView(root);
    // A second load would otherwise keep the labels of the former view in the list, and
    // resetLabels and the JSON dump would still walk them.
    pValueLabels.clear();
    double y = 0;
    for (const auto& [tag, caption] : rows) {
        auto captionLabel = std::make_shared<ui::Label>(ui::MakeRect(0, y, kCaptionWidth, kRowHeight));
        captionLabel->setText(caption);
        root->addSubview(captionLabel);
        auto value = std::make_shared<ui::Label>(ui::MakeRect(kCaptionWidth, y, kPanelWidth - kCaptionWidth, kRowHeight));
        // The tag is the link between a figure and its label: setText_toLabel and labelText look
        // the label up by it. The caption label gets none.
        value->setTag(tag);
        root->addSubview(value);
        pValueLabels.push_back(value);
        y += kRowHeight;
    }
}

void VLNAccessoryInfoViewController::viewDidLoad() {
    VLNAccessoryChildViewController::viewDidLoad();
    // The queue comes into being with the view, which is why the other methods test it for null
    // before use.
    pOperationQueue = std::make_shared<ns::OperationQueue>();
    // With a limit above one, a new run can start while a cancelled one is still winding down.
    pOperationQueue->setMaxConcurrentOperationCount(cMaxConcurrentOperations);
    pOperationQueue->setName(u"org.velmora.pindle.VLN.InfoPanel");
}

// The reset comes first so that figures from an earlier opening do not stand during the delay
// before the text figures. refreshAllInfo then fills position and column at once.
void VLNAccessoryInfoViewController::didOpen() {
    resetLabels();
    refreshAllInfo();
}

void VLNAccessoryInfoViewController::willClose() {
    // Both halves are needed: the first drops a start that is still waiting for its delay and
    // would queue a new operation after closing, the second flags the operations already queued or
    // running.
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), kDelayedStartSelector, {});
    if (pOperationQueue) pOperationQueue->cancelAllOperations();
}

double VLNAccessoryInfoViewController::getWidthLimitFor(double width) {
    // The phone limits can narrow the base class's limit but not widen it. With a base limit of
    // 400 a phone gets 314 or 289, depending on isPhone6OrPlus; a base limit of 250 stays 250.
    double limit = VLNAccessoryChildViewController::getWidthLimitFor(width);
    if (UIDevice_NYXAdditions::isPhoneInterface())
        limit = std::min(limit, UIDevice_NYXAdditions::isPhone6OrPlus() ? cPhonePlusWidthLimit : cPhoneWidthLimit);
    return limit;
}

// ---- labels ------------------------------------------------------------------------------------

void VLNAccessoryInfoViewController::resetLabels() {
    // The result is not used: as in UIKit, asking for the view loads it, and loadView is what
    // fills pValueLabels.
    view();
    for (const auto& label : pValueLabels) label->setText(figures::notAvailable());
}

void VLNAccessoryInfoViewController::setText_toLabel(const std::optional<ns::String>& text, ns::Integer tag) {
    auto label = std::dynamic_pointer_cast<ui::Label>(view()->viewWithTag(tag));
    // No view with this tag, or one that is not a label, ends here without an effect.
    if (!label) return;
    // An empty text is treated like nil, so a figure without a value does not leave a blank row.
    label->setText(text && text->length() > 0 ? *text : figures::notAvailable());
}

ns::String VLNAccessoryInfoViewController::labelText(ns::Integer tag) {
    auto label = std::dynamic_pointer_cast<ui::Label>(view()->viewWithTag(tag));
    return label ? label->text().value_or(ns::String()) : ns::String();
}

// Walks the captions rather than the labels, so the members keep the caption order and a figure
// without a label shows as null. Being const, it does not load the view: before loadView each
// figure is null.
std::vector<std::string> VLNAccessoryInfoViewController::panelJSONMembers() const {
    std::string labels = "  \"labels\": {";
    bool first = true;
    for (const auto& [tag, caption] : figures::captions()) {
        std::string shown = "null";
        for (const auto& label : pValueLabels)
            if (label->tag() == tag) shown = VLNAccessoryCharacterRows::quoted(label->text().value_or(ns::String()));
        // The comma goes before each entry except the first, which leaves none trailing at the
        // end.
        labels += std::string(first ? "" : ", ") + VLNAccessoryCharacterRows::quoted(caption) + ": " + shown;
        first = false;
    }
    return {labels + "}"};
}

// ---- refreshing --------------------------------------------------------------------------------

void VLNAccessoryInfoViewController::refreshAllInfo() {
    // The position comes first because it stores the selection's lines, which the delayed start
    // later copies into the snapshot for the text figures.
    refreshPositionInfo();
    refreshTextInfo();
}

void VLNAccessoryInfoViewController::refreshPositionInfo() {
    auto textView = pTextView();
    if (!textView) return;
    auto position = figures::positionFigures(*textView);
    // Without a position the labels and the two line fields keep their last values.
    if (!position) return;
    pSelectionLineStart = position->line;
    pSelectionLineEnd = position->lineEnd;
    setText_toLabel(figures::positionText(*position), figures::cPositionTag);
    setText_toLabel(figures::columnText(*position), figures::cColumnTag);
}

void VLNAccessoryInfoViewController::refreshTextInfo() {
    if (pOperationQueue) pOperationQueue->cancelAllOperations();
    auto& loop = ns::RunLoop::main();
    auto self = shared_from_this();
    loop.cancelPreviousPerformRequestsWithTarget_selector_object(self, kDelayedStartSelector, {});
    // The block checks that the panel still exists when the delay is over.
    std::weak_ptr<VLNAccessoryInfoViewController> weak = std::static_pointer_cast<VLNAccessoryInfoViewController>(self);
    loop.performAfterDelay(self, kDelayedStartSelector, {}, cTextInfoDelay, [weak] {
        if (auto panel = weak.lock()) panel->refreshTextInfoDelayedStart();
    });
}

VLNAccessoryInfoViewController::DateTexts VLNAccessoryInfoViewController::documentDateTexts() {
    auto bar = pAccessoryViewController();
    auto page = bar ? bar->pDocumentViewController : nullptr;
    auto dates = page ? page->linkedFileDates() : std::nullopt;
    // A missing bar, a missing page and a page without linked file dates all end here, and both
    // labels then say "not saved".
    if (!dates) {
        const ns::String notSaved = localized(u"VLN_Dialog_DocumentNotSaved_Title", u"Not saved");
        return {notSaved, notSaved};
    }
    // The order is created, then modified; refreshTextInfoThread relies on it when it reads first
    // and second.
    return {figures::dateText(dates->created), figures::dateText(dates->modified)};
}

// Gathers on the main thread what has to be asked of the text view and the page, because the
// operation runs on the queue and works from these copies alone.
void VLNAccessoryInfoViewController::refreshTextInfoDelayedStart() {
    auto textView = pTextView();
    if (!textView || !pOperationQueue) return;
    pText = textView->text();
    pSelectedRange = textView->selectedRange();
    // Counting lines lays the text out up to its end.
    pLineCount = textView->countLines();
    textView->ensureLayout();
    const auto dates = documentDateTexts();
    // The snapshot travels with the operation: a later start replaces the panel's fields.
    const figures::Snapshot snapshot{pText, pSelectedRange, pLineCount, pSelectionLineStart, pSelectionLineEnd};
    // A strong pointer here would keep a closed panel alive for as long as its operation runs.
    std::weak_ptr<VLNAccessoryInfoViewController> weak =
        std::static_pointer_cast<VLNAccessoryInfoViewController>(shared_from_this());
    pOperationQueue->addOperation(std::make_shared<TextInfoOperation>([weak, snapshot, dates](const ns::Operation& operation) {
        refreshTextInfoThread(weak, operation, snapshot, dates);
    }));
}

// Static, with a weak panel, so that the queue's thread cannot touch the panel's fields by
// accident. The labels are reached just inside the blocks sent to the main thread.
void VLNAccessoryInfoViewController::refreshTextInfoThread(const std::weak_ptr<VLNAccessoryInfoViewController>& panel,
                                                           const ns::Operation& operation,
                                                           const VLNAccessoryInfoFigures::Snapshot& snapshot,
                                                           const DateTexts& dates) {
    // Each result goes to the main thread without waiting, except the
    // "calculating" note, which is on screen before the reading ease starts.
    auto post = [panel](ns::Integer tag, const std::optional<ns::String>& text) {
        // The block copies tag and text because it can run after this function has returned. The
        // panel is locked on the main thread, so one that has gone by then is skipped.
        ns::dispatchMain([panel, tag, text] {
            if (auto self = panel.lock()) self->setText_toLabel(text, tag);
        });
    };
    // The dates are ready when the operation starts, so they are posted ahead of the slower text
    // figures.
    post(figures::cModifiedTag, dates.second);
    post(figures::cCreatedTag, dates.first);
    // The operation is passed along for its cancel flag. After a step, labelTexts turns the
    // figures computed so far into pairs of tag and text, so one step can fill several labels.
    figures::computeTextFigures(
        snapshot, &operation,
        [&post](figures::Step step, const figures::TextFigures& computed) {
            for (const auto& [tag, text] : figures::labelTexts(step, computed)) post(tag, text);
        },
        [panel] {
            // This call blocks the queue's thread until the main thread has run the block. The
            // main thread must therefore not wait for this queue to finish, or the two would block
            // each other.
            ns::dispatchMainSync([panel] {
                if (auto self = panel.lock())
                    self->setText_toLabel(localized(u"VLN_Info_Calculating", u"Calculating…"), figures::cReadingEaseTag);
            });
        });
}
