// The print options screen: its controls, filled from the options record,
// and the rules by which each control changes, saves or reports.
#include "Formats/Print/VLNPrintOptionsViewController.hpp"

#include "Formats/Share/ShareHost.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Text/Color.hpp"
#include "Toolkit/UIDevice+NYXAdditions.hpp"
#include "Toolkit/UIScreen+NYXAdditions.hpp"

#include <cmath>
#include <string>

namespace {

constexpr float kFewestCharactersPerLine = 10;
constexpr float kMostCharactersPerLine = 140;
constexpr float kLargestMargin = 50;
constexpr double kWideGap = 20;
constexpr double kNarrowGap = 8;
// The limit is inclusive: a portrait height of exactly 568 counts as tall.
constexpr double kTallPhoneHeight = 568;
constexpr double kDimmedAlpha = 0.66;

ns::String wholeNumber(ns::Integer value) { return ns::String(std::to_string(value)); }
// Rounds to the nearest whole number, halves away from zero, so 59.5 reads as 60. It is used when
// the controls are filled, while user changes go through wholePart.
ns::String roundedNumber(float value) { return wholeNumber(static_cast<ns::Integer>(std::lround(value))); }
// Cuts the fraction off, so 59.9 gives 59. Zero, negative numbers and NaN fail the comparison and
// give 0, which avoids the undefined conversion of a negative number to an unsigned one.
ns::UInteger wholePart(double value) { return value > 0 ? static_cast<ns::UInteger>(value) : 0; }

// Hands back the same pointer, so a control can be created, tagged and assigned in one expression.
template <class Control>
std::shared_ptr<Control> identified(std::shared_ptr<Control> control, const char16_t* identifier) {
    control->setAccessibilityIdentifier(ns::String(identifier));
    return control;
}

}  // namespace

// The owner decides what cancelling means; without a callback nothing happens.
void VLNPrintOptionsViewController::notifyDidCancelCallback() {
    if (pDidCancelCallback) pDidCancelCallback(*this);
}

// Called for the sliders and switches, whose handlers change the record but do not save it. The
// page-range controls do the opposite: they save at once and do not report.
void VLNPrintOptionsViewController::notifyDidChangeOptionsCallback() {
    if (pDidChangeOptionsCallback) pDidChangeOptionsCallback(*this);
}

// ---- the view -----------------------------------------------------------------------------

void VLNPrintOptionsViewController::loadView() {
    ui::ViewController::loadView();
    auto root = view();
    pScrollView = std::make_shared<ui::ScrollView>(root->bounds());
    root->addSubview(pScrollView);

    pCharsPerLineSlider = identified(std::make_shared<VLNPrintOptionsSlider>(), u"charsPerLine");
    pMarginSlider = identified(std::make_shared<VLNPrintOptionsSlider>(), u"margin");
    pAdaptToEditorSwitch = identified(std::make_shared<ui::Switch>(), u"adaptToEditor");
    pPageNumbersSwitch = identified(std::make_shared<ui::Switch>(), u"pageNumbers");
    pPageTotalSwitch = identified(std::make_shared<ui::Switch>(), u"pageTotal");
    // The order of the segments must match VLNPrintPageRangeMode, because the segment index is
    // stored as the mode.
    pPageRangeSwitch = identified(std::make_shared<ui::SegmentedControl>(std::vector<ns::String>{
                                      ns::LocalizedString(u"VLN_Print_Sw_PagesAll"), ns::LocalizedString(u"VLN_Print_Sw_PagesCurrent"),
                                      ns::LocalizedString(u"VLN_Print_Sw_PagesCustom")}),
                                  u"pageRange");
    pPageRangeStartStepper = identified(std::make_shared<ui::Stepper>(), u"pageRangeStart");
    pPageRangeStopStepper = identified(std::make_shared<ui::Stepper>(), u"pageRangeStop");
    pCancelButton = identified(ui::Button::buttonWithType(ui::ButtonType::System), u"cancel");
    pCancelButton->setTitle_forState(ns::LocalizedString(u"VLN_Dialog_Cancel"), ui::ControlStateNormal);
    pCharsPerLineDisplay = std::make_shared<ui::Label>();
    pMarginDisplay = std::make_shared<ui::Label>();
    pPageRangeStartDisplay = std::make_shared<ui::Label>();
    pPageRangeStopDisplay = std::make_shared<ui::Label>();
    pPageRangeDash = std::make_shared<ui::Label>();
    pPageRangeDash->setText(ns::String(u"-"));

    // Rows top to bottom; a gap constraint stands between each pair.
    const std::vector<ui::ViewPtr> rows = {pCharsPerLineSlider, pCharsPerLineDisplay, pAdaptToEditorSwitch, pMarginSlider,
                                           pMarginDisplay,      pPageNumbersSwitch,   pPageTotalSwitch,     pPageRangeSwitch,
                                           pPageRangeStartStepper, pPageRangeStartDisplay, pPageRangeDash,
                                           pPageRangeStopDisplay, pPageRangeStopStepper, pCancelButton};
    // Below the navigation bar, one row each; the gap constraints keep the
    // spacing the model does not solve.
    constexpr double kTop = 70;
    constexpr double kRowHeight = 40;
    const double width = root->bounds().size.width;
    double y = kTop;
    ui::ViewPtr above;
    // The 14 rows are stacked without gaps: the first starts at 70, the second at 110 and the last
    // at 590, which makes the content 630 high.
    for (const auto& row : rows) {
        row->setFrame({{0, y}, {width, kRowHeight}});
        y += kRowHeight;
        pScrollView->addSubview(row);
        // The first row has nothing above it, so 14 rows give 13 constraints.
        if (above) {
            auto gap = ui::LayoutConstraint::constraintWithItem_attribute_relatedBy_toItem_attribute_multiplier_constant(
                row, ui::LayoutAttribute::Top, ui::LayoutRelation::Equal, above, ui::LayoutAttribute::Bottom, 1, kWideGap);
            pScrollView->addConstraint(gap);
            // Kept so that adjustVerticalMargins can change the spacing later without rebuilding
            // the constraints.
            pVerticalMargins.push_back(gap);
        }
        above = row;
    }
    pScrollView->setContentSize({width, y});

    // The screen owns the controls and the controls own their handlers. A strong pointer in a
    // handler would close that circle and keep the screen from being freed.
    auto weak = std::weak_ptr<VLNPrintOptionsViewController>(std::static_pointer_cast<VLNPrintOptionsViewController>(shared_from_this()));
    auto on = [weak](void (VLNPrintOptionsViewController::*action)(ui::Control&)) {
        return [weak, action](ui::Control& sender) {
            // The lock keeps the screen alive while the action runs, and drops the event when the
            // screen is already gone.
            if (auto screen = weak.lock()) (screen.get()->*action)(sender);
        };
    };
    for (auto slider : {pCharsPerLineSlider, pMarginSlider})
        slider->addHandler_forControlEvents(on(&VLNPrintOptionsViewController::sliderChanged_forEvent), ui::ControlEventValueChanged);
    for (auto toggle : {pAdaptToEditorSwitch, pPageNumbersSwitch, pPageTotalSwitch})
        toggle->addHandler_forControlEvents(on(&VLNPrintOptionsViewController::switchChanged_forEvent), ui::ControlEventValueChanged);
    for (auto stepper : {pPageRangeStartStepper, pPageRangeStopStepper})
        stepper->addHandler_forControlEvents(on(&VLNPrintOptionsViewController::stepperChanged_forEvent), ui::ControlEventValueChanged);
    // These handlers compare or read the members set above, so they are attached after all
    // controls exist.
    pPageRangeSwitch->addHandler_forControlEvents(on(&VLNPrintOptionsViewController::segmentededChanged_forEvent),
                                                  ui::ControlEventValueChanged);
    pCancelButton->addHandler_forControlEvents(on(&VLNPrintOptionsViewController::onCancelButtonTap), ui::ControlEventTouchUpInside);
}

void VLNPrintOptionsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    setTitle(ns::LocalizedString(u"VLN_PrintOptions_Title"));
    if (auto host = ShareHost::registeredHost()) host->applyThemeForView(*view());
    // The controls must be filled before the accessibility values are set, since those are copied
    // from the display labels.
    updateUIFromPrintOptions();
    updateSlidersAccessibility();
    // On a pad the gaps keep the wide value they were created with.
    if (!UIDevice_NYXAdditions::isPadInterface()) adjustVerticalMargins();
}

void VLNPrintOptionsViewController::viewWillLayoutSubviews() {
    // Done before the base class lays out, so the new gaps count in this pass. It is repeated on
    // each layout because the result depends on the orientation.
    if (!UIDevice_NYXAdditions::isPadInterface()) adjustVerticalMargins();
    ui::ViewController::viewWillLayoutSubviews();
}

// ---- filling the controls -----------------------------------------------------------------

void VLNPrintOptionsViewController::updateUIFromPrintOptions() {
    // The record may be missing or the view not yet loaded. Nothing is lost by leaving then, as
    // viewWillAppear fills the controls again.
    if (!pPrintOptions || !isViewLoaded()) return;
    const VLNPrintOptions& options = *pPrintOptions;
    // The limits are set before the value, so that the value is judged against the right range and
    // not the one the slider started with.
    pCharsPerLineSlider->setMinimumValue(kFewestCharactersPerLine);
    pCharsPerLineSlider->setMaximumValue(kMostCharactersPerLine);
    pCharsPerLineSlider->setValue(static_cast<float>(options.getPagePageWidth()));
    // The text is read back from the slider rather than the record, so the label agrees with the
    // position shown. The record itself is not changed.
    pCharsPerLineDisplay->setText(roundedNumber(pCharsPerLineSlider->value()));
    pMarginSlider->setMinimumValue(0);
    pMarginSlider->setMaximumValue(kLargestMargin);
    pMarginSlider->setValue(static_cast<float>(options.getMargin()));
    pMarginDisplay->setText(roundedNumber(pMarginSlider->value()));

    pPageNumbersSwitch->setOn(options.getShowPageNumbers());
    // Totals make sense only together with page numbers. The switch is disabled without them but
    // still shows its own state.
    pPageTotalSwitch->setEnabled(pPageNumbersSwitch->isOn());
    pPageTotalSwitch->setOn(options.getShowTotalPages());
    pAdaptToEditorSwitch->setOn(options.getAdaptToEditor());

    // A mode an older version stored outside the segments shows none.
    const ns::UInteger mode = options.getPageRangeMode();
    // Modes 0 to 2 are the three segments; a stored 3 selects none, and the custom range is then
    // drawn dimmed as well.
    pPageRangeSwitch->setSelectedSegmentIndex(mode < 3 ? static_cast<ns::Integer>(mode) : ui::SegmentedControl::NoSegment);
    enableCustomPageRangeItems(pPageRangeSwitch->selectedSegmentIndex() == VLNPrintPageRangeModeCustom);

    // The range arrives already fitted to the page count, so it may differ from the stored one.
    ns::Range range = options.getPageRangeCustom();
    const ns::UInteger count = options.getCurrentPageCount();
    // Location 1 with length 0 stands for the whole document: with 10 pages it becomes length 10,
    // and the steppers show 1 and 10.
    if (range.length == 0 && range.location == 1) range.length = count;
    // Both ends belong to the range, hence the minus one: location 3 with length 3 ends on page 5.
    const double last = static_cast<double>(range.location + range.length) - 1;
    pPageRangeStartStepper->setMinimumValue(1);
    // Each stepper limits the other, so start cannot pass stop. For pages 3 to 5 of 10, start may
    // run from 1 to 5 and stop from 3 to 10.
    pPageRangeStartStepper->setMaximumValue(last);
    pPageRangeStartStepper->setValue(static_cast<double>(range.location));
    pPageRangeStopStepper->setMinimumValue(static_cast<double>(range.location));
    pPageRangeStopStepper->setMaximumValue(static_cast<double>(count));
    pPageRangeStopStepper->setValue(last);
    pPageRangeStartDisplay->setText(wholeNumber(static_cast<ns::Integer>(range.location)));
    pPageRangeStopDisplay->setText(wholeNumber(static_cast<ns::Integer>(last)));
}

// Copies the displayed text, so call it after the labels have been updated; otherwise the old
// number would be spoken.
void VLNPrintOptionsViewController::updateSlidersAccessibility() {
    if (!isViewLoaded()) return;
    pCharsPerLineSlider->accessibilityValue = pCharsPerLineDisplay->text();
    pMarginSlider->accessibilityValue = pMarginDisplay->text();
}

void VLNPrintOptionsViewController::enableCustomPageRangeItems(bool on) {
    // The steppers and labels are created in loadView, so before that there is nothing to colour.
    if (!isViewLoaded()) return;
    // The steppers stay usable: touching one picks the custom range.
    pPageRangeStartStepper->setAlpha(on ? 1.0 : kDimmedAlpha);
    pPageRangeStopStepper->setAlpha(on ? 1.0 : kDimmedAlpha);
    const ui::ColorPtr colour = on ? ui::Color::blackColor() : ui::Color::lightGrayColor();
    for (const auto& label : {pPageRangeStartDisplay, pPageRangeStopDisplay, pPageRangeDash}) label->setTextColor(colour);
}

// The wide gap of 20 needs portrait orientation and a tall enough screen; landscape and shorter
// phones get 8. Over the 13 gaps that saves 156 points of height.
void VLNPrintOptionsViewController::adjustVerticalMargins() {
    const bool tall = UIScreen_NYXAdditions::isPortraitOrientation() &&
                      UIScreen_NYXAdditions::devicePortraitScreenSize(true).height >= kTallPhoneHeight;
    for (const auto& gap : pVerticalMargins) gap->setConstant(tall ? kWideGap : kNarrowGap);
}

// ---- adaptation ---------------------------------------------------------------------------

void VLNPrintOptionsViewController::switchOnAdaptToEditorOptionWithValue(float value) {
    // When the slider already stands at exactly this value, the call ends here and neither changes
    // nor saves anything.
    if (pCharsPerLineSlider && pCharsPerLineSlider->value() == value) return;
    // As in UIKit, setting a control from code sends no value-changed event, so
    // sliderChanged_forEvent does not run and switch adaptation off again. The pointer checks let
    // the method work before the view is loaded; the record is then changed alone.
    if (pCharsPerLineSlider) pCharsPerLineSlider->setValue_animated(value, true);
    // The record takes the whole part only: 72.6 is stored and displayed as 72.
    if (pPrintOptions) pPrintOptions->setPageWidth(wholePart(value));
    if (pCharsPerLineDisplay) pCharsPerLineDisplay->setText(wholeNumber(static_cast<ns::Integer>(wholePart(value))));
    if (pAdaptToEditorSwitch) pAdaptToEditorSwitch->setOn_animated(true, true);
    if (pPrintOptions) {
        pPrintOptions->setAdaptToEditor(true);
        // Saved here because neither a control handler nor the change callback runs for this path.
        pPrintOptions->savePrintOptions();
    }
}

// ---- control actions ----------------------------------------------------------------------

void VLNPrintOptionsViewController::sliderChanged_forEvent(ui::Control& sender) {
    // Without a record the slider still moves, but neither label nor callback follows.
    if (!pPrintOptions) return;
    const auto& slider = static_cast<ui::Slider&>(sender);
    const ns::UInteger value = wholePart(slider.value());
    // The sender is recognised by its address, so one handler serves both sliders.
    if (&sender == pCharsPerLineSlider.get()) {
        pPrintOptions->setPageWidth(value);
        pCharsPerLineDisplay->setText(wholeNumber(static_cast<ns::Integer>(value)));
        // A chosen line length is no longer the editor's.
        pAdaptToEditorSwitch->setOn_animated(false, true);
        // The switch above was moved from code, so its handler does not run and the record has to
        // be told separately.
        pPrintOptions->setAdaptToEditor(false);
    } else if (&sender == pMarginSlider.get()) {
        pPrintOptions->setMargin(value);
        pMarginDisplay->setText(wholeNumber(static_cast<ns::Integer>(value)));
    } else {
        return;
    }
    updateSlidersAccessibility();
    // Nothing is written to the user defaults here. The owner has to save if the new value is to
    // last.
    notifyDidChangeOptionsCallback();
}

void VLNPrintOptionsViewController::segmentededChanged_forEvent(ui::Control&) {
    if (!pPrintOptions) return;
    const ns::Integer segment = pPageRangeSwitch->selectedSegmentIndex();
    // No selection is a negative index, which the cast below would turn into a huge mode number.
    if (segment < 0) return;
    pPrintOptions->setPageRangeMode(static_cast<ns::UInteger>(segment));
    enableCustomPageRangeItems(segment == VLNPrintPageRangeModeCustom);
    // Saving also removes the base font from the record.
    pPrintOptions->savePrintOptions();
}

void VLNPrintOptionsViewController::stepperChanged_forEvent(ui::Control& sender) {
    if (!pPrintOptions) return;
    const auto& stepper = static_cast<ui::Stepper&>(sender);
    const ns::UInteger value = wholePart(stepper.value());
    // Both steppers are read before any limit is changed, so stop and start are the values the
    // user sees. For the stepper that was touched this is already the new value.
    const ns::UInteger start = wholePart(pPageRangeStartStepper->value());
    const ns::UInteger stop = wholePart(pPageRangeStopStepper->value());
    ns::Range range;
    if (&sender == pPageRangeStartStepper.get()) {
        pPageRangeStartDisplay->setText(wholeNumber(static_cast<ns::Integer>(value)));
        // Raising the lower limit of the other stepper keeps the range from turning inside out on
        // the next touch.
        pPageRangeStopStepper->setMinimumValue(static_cast<double>(value));
        // With start moved to 3 and stop at 5 the length is 5 - 3 + 1 = 3. The comparison guards
        // the unsigned subtraction, which would otherwise wrap to a huge length.
        range = ns::MakeRange(value, stop >= value ? stop - value + 1 : 0);
    } else if (&sender == pPageRangeStopStepper.get()) {
        pPageRangeStopDisplay->setText(wholeNumber(static_cast<ns::Integer>(value)));
        pPageRangeStartStepper->setMaximumValue(static_cast<double>(value));
        // The same count from the other end: start 3 and a new stop of 7 give length 5.
        range = ns::MakeRange(start, value >= start ? value - start + 1 : 0);
    } else {
        return;
    }
    // Touching a stepper means the user wants a custom range. Selecting the segment from code does
    // not run its handler, so the mode and the colours are set here too.
    if (pPageRangeSwitch->selectedSegmentIndex() != VLNPrintPageRangeModeCustom) {
        pPageRangeSwitch->setSelectedSegmentIndex(VLNPrintPageRangeModeCustom);
        pPrintOptions->setPageRangeMode(VLNPrintPageRangeModeCustom);
        enableCustomPageRangeItems(true);
    }
    pPrintOptions->setPageRangeCustom(range);
    // One save at the end covers both the mode and the range.
    pPrintOptions->savePrintOptions();
}

void VLNPrintOptionsViewController::switchChanged_forEvent(ui::Control& sender) {
    if (!pPrintOptions) return;
    if (&sender == pPageNumbersSwitch.get()) {
        // Only the enabled state changes, so switching page numbers off and on again brings the
        // earlier choice for totals back.
        pPrintOptions->setShowPageNumbers(pPageNumbersSwitch->isOn());
        // The totals keep their own state while they cannot be changed.
        pPageTotalSwitch->setEnabled(pPageNumbersSwitch->isOn());
    } else if (&sender == pPageTotalSwitch.get()) {
        // From now on totals have their own entry and no longer follow the page-number option.
        pPrintOptions->setShowTotalPages(pPageTotalSwitch->isOn());
    } else if (&sender == pAdaptToEditorSwitch.get()) {
        // Only the flag is recorded; the line length stays as it is until the owner supplies one
        // through switchOnAdaptToEditorOptionWithValue.
        pPrintOptions->setAdaptToEditor(pAdaptToEditorSwitch->isOn());
    } else {
        // An unknown sender changes nothing, so the callback must not run either.
        return;
    }
    notifyDidChangeOptionsCallback();
}

// Changes already made to the record are not undone here, and the screen does not close itself;
// both are left to the callback.
void VLNPrintOptionsViewController::onCancelButtonTap(ui::Control&) { notifyDidCancelCallback(); }
