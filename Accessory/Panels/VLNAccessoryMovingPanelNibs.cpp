// The nibs of the cursor, selection and style panels. Every control lies
// inside the panel's view, none over another, so a tap finds it.
#include "Accessory/Panels/VLNAccessoryMovingPanelNibs.hpp"

#include "Accessory/Panels/VLNAccessoryCursorViewController.hpp"
#include "Accessory/Panels/VLNAccessoryPlaceholderViewController.hpp"
#include "Accessory/Panels/VLNAccessorySelectionViewController.hpp"
#include "Accessory/Panels/VLNAccessoryStyleViewController.hpp"
#include "Platform/UI/Button.hpp"
#include "Platform/UI/ImageView.hpp"
#include "Platform/UI/Storyboard.hpp"

namespace VLNAccessoryPanelNibs {

namespace {

// Three steppers with two gaps of 10 take 3 * 94 + 20 = 302 of this width, so a wider stepper or a
// fourth column needs a wider panel.
constexpr double kPanelWidth = 320;
constexpr double kStepperWidth = 94;
constexpr double kStepperHeight = 29;

// Gives an empty pointer when the owner is null or of another class. The builders below still
// return a complete view then, but its controls do nothing. Handlers keep this weak form because
// the panel's view owns the controls: a shared pointer inside a handler would keep the panel alive
// through its own view.
template <class Panel>
std::weak_ptr<Panel> weakPanel(const ns::ObjectPtr& owner) {
    return std::dynamic_pointer_cast<Panel>(owner);
}

// Attaches no action: the caller has to pass the button to wireTap, which relies on the tag set
// here to tell the panel which button was tapped.
std::shared_ptr<ui::Button> makeButton(ns::Integer tag, double x, double y, const char* title) {
    auto made = ui::Button::buttonWithType(ui::ButtonType::System);
    made->setFrame(ui::MakeRect(x, y, cButtonSize, cButtonSize));
    made->setTag(tag);
    made->setTitle_forState(ns::String(title), ui::ControlStateNormal);
    return made;
}

// Calls the panel's `action` with the tapped control's tag.
template <class Panel>
void wireTap(const std::shared_ptr<ui::Control>& control, const std::weak_ptr<Panel>& weak,
             void (Panel::*action)(ns::Integer)) {
    // The lock holds the panel for the length of the call, and a tap that arrives after the panel
    // is gone is dropped. The tag is read from the sender at tap time, so one method can serve a
    // whole row of buttons.
    control->addHandler_forControlEvents(
        [weak, action](ui::Control& sender) {
            if (auto panel = weak.lock()) ((*panel).*action)(sender.tag());
        },
        ui::ControlEventTouchUpInside);
}

// Stacks the mode control and caret button at the top, the slider at 50 and the steppers in two
// rows from 90. The second row ends at 130 + 29 = 159, inside the height of 170.
std::shared_ptr<ui::View> cursorView(const ns::ObjectPtr& owner) {
    auto weak = weakPanel<VLNAccessoryCursorViewController>(owner);
    auto panel = weak.lock();
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, kPanelWidth, 170));
    auto mode = std::make_shared<ui::SegmentedControl>(std::vector<ns::String>{u"abc", u"Abc Def", u"\u2195"});
    mode->setFrame(ui::MakeRect(0, 0, 260, cButtonSize));
    mode->setTag(VLNAccessoryCursorViewController::cModeTag);
    // Chosen before the handler is attached, so this first value can't reach the panel as a mode
    // change.
    mode->setSelectedSegmentIndex(VLNAccessoryCursorViewController::ModeCharacter);
    mode->addHandler_forControlEvents(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->modeActionCursorView();
        },
        ui::ControlEventValueChanged);
    view->addSubview(mode);
    // The mode control ends at 260 and this button runs from 270 to 314, which keeps both inside
    // the panel's width without overlap.
    auto caret = makeButton(VLNAccessoryCursorViewController::cCaretButtonTag, 270, 0, "\u2316");
    wireTap(caret, weak, &VLNAccessoryCursorViewController::buttonActionCursorView);
    view->addSubview(caret);
    auto slider = std::make_shared<ui::Slider>(ui::MakeRect(0, 50, kPanelWidth, 30));
    // A handler receives a plain control. The cast recovers the slider, whose touch phase tells
    // the panel which part of the drag it is in.
    slider->addHandler_forControlEvents(
        [weak](ui::Control& sender) {
            auto self = weak.lock();
            auto* moved = dynamic_cast<ui::Slider*>(&sender);
            if (self && moved) self->sliderActionCursorView(moved->touchPhase());
        },
        ui::ControlEventValueChanged);
    view->addSubview(slider);
    // The order fixes the places, three to a row: sentence, page and step above, line and home/end
    // below. The resting value is the one each stepper starts from within its range of 0 to 10.
    const std::pair<ns::Integer, double> steppers[] = {
        {VLNAccessoryCursorViewController::cSentenceTag, VLNAccessoryCursorViewController::cRestingLow},
        {VLNAccessoryCursorViewController::cPageTag, VLNAccessoryCursorViewController::cRestingLow},
        {VLNAccessoryCursorViewController::cStepTag, VLNAccessoryCursorViewController::cRestingLow},
        {VLNAccessoryCursorViewController::cLineTag, VLNAccessoryCursorViewController::cRestingHigh},
        {VLNAccessoryCursorViewController::cHomeEndTag, VLNAccessoryCursorViewController::cRestingHigh},
    };
    int index = 0;
    for (const auto& [tag, resting] : steppers) {
        // Integer division gives the row and the remainder gives the column. Index 4 lands in
        // column 1 of row 1, at x = 104 and y = 130.
        auto stepper = std::make_shared<ui::Stepper>(
            ui::MakeRect((index % 3) * (kStepperWidth + 10), 90 + (index / 3) * 40, kStepperWidth, kStepperHeight));
        stepper->setTag(tag);
        // The limits come before the value, so the resting value is set against the final range
        // and not a default one.
        stepper->setMinimumValue(0);
        stepper->setMaximumValue(10);
        stepper->setValue(resting);
        stepper->addHandler_forControlEvents(
            [weak](ui::Control& sender) {
                auto self = weak.lock();
                auto* pressed = dynamic_cast<ui::Stepper*>(&sender);
                // The panel gets the stepper itself and not just its tag, as the direction of a
                // press shows in its value.
                if (self && pressed) self->stepperActionCursorView(*pressed);
            },
            ui::ControlEventValueChanged);
        view->addSubview(stepper);
        ++index;
    }
    // Fills the panel's outlets, the job an interface file's connections would do. A view built
    // for another owner simply has none to fill.
    if (panel) {
        panel->pModeButton = mode;
        panel->pSlider = slider;
    }
    return view;
}

// Lays the buttons on a grid 50 apart, unit buttons first, then the grow and toggle buttons, then
// the pasteboard ones. The last row ends at 144 of 150.
std::shared_ptr<ui::View> selectionView(const ns::ObjectPtr& owner) {
    auto weak = weakPanel<VLNAccessorySelectionViewController>(owner);
    auto panel = weak.lock();
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, kPanelWidth, 150));
    // Each entry is tag, x, y and title. The tags are plain numbers that must equal the constants
    // of VLNAccessorySelectionViewController, since its switch acts on them; 9 is not used there
    // either.
    const std::tuple<ns::Integer, double, double, const char*> buttons[] = {
        {1, 0, 0, "W"},   {2, 50, 0, "S"},   {3, 100, 0, "P"},  {4, 0, 50, "\u2190"}, {5, 50, 50, "\u2192"},
        {6, 100, 50, "<"}, {7, 150, 50, ">"}, {8, 200, 50, "\u21C4"}, {10, 0, 100, "C"},  {11, 50, 100, "X"},
        {12, 100, 100, "V"},
    };
    for (const auto& [tag, x, y, title] : buttons) {
        auto made = makeButton(tag, x, y, title);
        wireTap(made, weak, &VLNAccessorySelectionViewController::buttonActionSelectionView);
        view->addSubview(made);
        // The outlets are weak, so the button has to be in the view first: the view is what keeps
        // it alive once this loop moves on.
        if (panel && tag == VLNAccessorySelectionViewController::cGrowLeftTag) panel->pExpandFullLeftButton = made;
        if (panel && tag == VLNAccessorySelectionViewController::cGrowRightTag) panel->pExpandFullRightButton = made;
    }
    // Fills the free space right of the first row: the third button ends at 144, and the line runs
    // from 160 to 310, above the second row.
    auto line = std::make_shared<ui::ImageView>(ui::MakeRect(160, 10, 150, 2));
    line->setImageName(ns::String(u"accSelection_Line"));
    view->addSubview(line);
    if (panel) panel->pLineImageView = line;
    return view;
}

std::shared_ptr<ui::View> styleView(const ns::ObjectPtr& owner) {
    auto weak = weakPanel<VLNAccessoryStyleViewController>(owner);
    auto panel = weak.lock();
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, kPanelWidth, 100));
    const std::pair<ns::Integer, const char*> buttons[] = {
        {41, "B"}, {42, "I"}, {43, "U"}, {44, "S"}, {45, "\u2205"}, {46, "M"}, {47, "\u2022"}, {48, "H"}, {49, "x\u00B2"},
    };
    // Six buttons to a row, 50 apart: index 5 sits at x = 250, and index 6 starts the second row
    // at x = 0, y = 50.
    int index = 0;
    for (const auto& [tag, title] : buttons) {
        auto made = makeButton(tag, (index % 6) * 50, (index / 6) * 50, title);
        wireTap(made, weak, &VLNAccessoryStyleViewController::buttonActionStyleView);
        view->addSubview(made);
        ++index;
        // The index has already moved on, so skipping the outlets for a missing panel does not
        // disturb the grid.
        if (!panel) continue;
        // Listed in the order of the button table and indexed by the distance from the bold tag,
        // so a button added to one list needs a place in the other. The nulls stand for tags 45
        // and 47, which have no outlet. These outlets are shared pointers, unlike those of the
        // selection panel.
        std::shared_ptr<ui::Button>* outlets[] = {&panel->pBoldButton,         &panel->pItalicsButton,
                                                  &panel->pUnderlineButton,    &panel->pStriketroughButton,
                                                  nullptr,                     &panel->pMarkerButton,
                                                  nullptr,                     &panel->pHeadlineButton,
                                                  &panel->pSuperscriptButton};
        if (auto* outlet = outlets[tag - VLNAccessoryStyleViewController::cBoldTag]) *outlet = made;
    }
    return view;
}

}  // namespace

// The static's initializer runs once, on the first call, even if several threads call together.
// Both cursor names get the same builder, so the two sizes share one layout.
void registerMovingPanelNibs() {
    static const bool registered = [] {
        ui::Nib::registerNib(cCursorNib, cursorView);
        ui::Nib::registerNib(cCursorPlusNib, cursorView);
        ui::Nib::registerNib(cSelectionNib, selectionView);
        ui::Nib::registerNib(cStyleNib, styleView);
        return true;
    }();
    (void)registered;
}

}  // namespace VLNAccessoryPanelNibs
