// The statistics panel: the caret's position, column and line at once; the
// text's figures (pages, words, paragraphs, lines, sentences, characters,
// size, chapter and sentence lengths, reading ease) and the linked file's
// dates on the panel's queue, 0.5 s after the last change. A newer change
// cancels the run under way; a cancelled run never shows half a figure.
//
// Example:
//   bar->openInfoView(bar->pInfoViewButton);
//   … 0.5 s later the labels hold the text figures …
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterRows.hpp"
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"
#include "Accessory/Panels/VLNAccessoryInfoFigures.hpp"

namespace ns {
class OperationQueue;
class Operation;
}
namespace ui {
class Label;
}

class VLNAccessoryInfoViewController : public VLNAccessoryChildViewController, public VLNAccessoryPanelDumping {
public:
    static constexpr ns::Integer cMaxConcurrentOperations = 10;
    static constexpr double cTextInfoDelay = 0.5;
    static constexpr double cPhonePlusWidthLimit = 314;
    static constexpr double cPhoneWidthLimit = 289;

    // nibName: "VLNAccessoryInfoView" or "VLNAccessoryInfoView_Plus".
    explicit VLNAccessoryInfoViewController(const ns::String& nibName);
    ~VLNAccessoryInfoViewController() override;
    ns::String className() const override { return u"VLNAccessoryInfoViewController"; }

    std::shared_ptr<ns::OperationQueue> pOperationQueue;
    std::vector<std::shared_ptr<ui::Label>> pValueLabels;
    ns::String pText;
    ns::Range pSelectedRange{0, 0};
    ns::Integer pLineCount = 1;
    ns::Integer pSelectionLineStart = 1, pSelectionLineEnd = 1;

    void loadView() override;
    void viewDidLoad() override;
    void didOpen() override;
    void willClose() override;
    void textViewDidChange(VLNTextView&) override { refreshAllInfo(); }
    void textViewDidChangeSelection(VLNTextView&) override { refreshAllInfo(); }
    double getWidthLimitFor(double width) override;

    void resetLabels();
    void refreshAllInfo();
    void refreshPositionInfo();
    void refreshTextInfo();
    void refreshTextInfoDelayedStart();
    // Nil for a date shows "not available".
    using DateTexts = std::pair<std::optional<ns::String>, std::optional<ns::String>>;
    // The text figures of a snapshot; runs on the panel's queue and posts
    // each result to the panel on the main thread.
    static void refreshTextInfoThread(const std::weak_ptr<VLNAccessoryInfoViewController>& panel,
                                      const ns::Operation& operation, const VLNAccessoryInfoFigures::Snapshot& snapshot,
                                      const DateTexts& dates);
    // Nil shows "not available"; an unknown tag is ignored.
    void setText_toLabel(const std::optional<ns::String>& text, ns::Integer tag);
    // The shown text of a tagged label (empty when there is none).
    ns::String labelText(ns::Integer tag);
    // "labels": every figure's caption and shown text.
    std::vector<std::string> panelJSONMembers() const override;

private:
    // Main thread: the linked file's dates, or "not saved".
    DateTexts documentDateTexts();
};
