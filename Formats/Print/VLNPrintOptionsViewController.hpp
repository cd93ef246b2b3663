// The print options screen: characters per line, adaptation of the line
// length to the editor, margin, page numbers, totals and the page range of
// the print preview's options record. Layout changes go to the preview
// through the change callback (it saves the record and renders again when
// it reappears); page-range changes are saved here and need no rendering.
// Cancel ends the whole print flow through the cancel callback.
//
// The controls carry accessibility identifiers for scripted sessions:
// "charsPerLine", "margin" (sliders), "adaptToEditor", "pageNumbers",
// "pageTotal" (switches), "pageRange" (segments all, current, custom),
// "pageRangeStart", "pageRangeStop" (steppers) and "cancel".
#pragma once

#include "Formats/Print/VLNPrintOptions.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/Label.hpp"
#include "Platform/UI/LayoutConstraint.hpp"
#include "Platform/UI/ScrollView.hpp"
#include "Platform/UI/ValueControls.hpp"
#include "Platform/UI/ViewController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A slider that keeps the text VoiceOver reads as its value.
class VLNPrintOptionsSlider : public ui::Slider {
public:
    std::optional<ns::String> accessibilityValue;
};

class VLNPrintOptionsViewController : public ui::ViewController {
public:
    using Callback = std::function<void(VLNPrintOptionsViewController&)>;

    ns::String className() const override { return u"VLNPrintOptionsViewController"; }

    // Set by the preview before the screen is shown.
    VLNPrintOptionsPtr pPrintOptions;
    ui::Size pPreferredContentSize;

    std::shared_ptr<VLNPrintOptionsSlider> pCharsPerLineSlider;
    std::shared_ptr<VLNPrintOptionsSlider> pMarginSlider;
    std::shared_ptr<ui::Label> pCharsPerLineDisplay;
    std::shared_ptr<ui::Label> pMarginDisplay;
    std::shared_ptr<ui::Switch> pAdaptToEditorSwitch;
    std::shared_ptr<ui::Switch> pPageNumbersSwitch;
    std::shared_ptr<ui::Switch> pPageTotalSwitch;
    std::shared_ptr<ui::SegmentedControl> pPageRangeSwitch;
    std::shared_ptr<ui::Stepper> pPageRangeStartStepper;
    std::shared_ptr<ui::Stepper> pPageRangeStopStepper;
    std::shared_ptr<ui::Label> pPageRangeStartDisplay;
    std::shared_ptr<ui::Label> pPageRangeStopDisplay;
    std::shared_ptr<ui::Label> pPageRangeDash;
    std::shared_ptr<ui::Button> pCancelButton;
    std::shared_ptr<ui::ScrollView> pScrollView;
    // The gaps between the rows.
    std::vector<ui::LayoutConstraintPtr> pVerticalMargins;

    void setDidCancelCallback(Callback callback) { pDidCancelCallback = std::move(callback); }
    void setDidChangePrintOptionsCallback(Callback callback) { pDidChangeOptionsCallback = std::move(callback); }
    void notifyDidCancelCallback();
    void notifyDidChangeOptionsCallback();

    // Moves the characters-per-line slider to `value` and stores it with
    // adaptation on (and saves); nothing when the slider shows that value
    // already. Before the view exists only the record changes.
    void switchOnAdaptToEditorOptionWithValue(float value);

    void updateUIFromPrintOptions();
    void updateSlidersAccessibility();
    void enableCustomPageRangeItems(bool on);
    // Phones only: 20-point gaps in portrait on screens of 568 points and
    // more, else 8.
    void adjustVerticalMargins();

    // ---- control actions
    void sliderChanged_forEvent(ui::Control& sender);
    void segmentededChanged_forEvent(ui::Control& sender);
    void stepperChanged_forEvent(ui::Control& sender);
    void switchChanged_forEvent(ui::Control& sender);
    void onCancelButtonTap(ui::Control& sender);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    Callback pDidCancelCallback;
    Callback pDidChangeOptionsCallback;
};

using VLNPrintOptionsViewControllerPtr = std::shared_ptr<VLNPrintOptionsViewController>;
