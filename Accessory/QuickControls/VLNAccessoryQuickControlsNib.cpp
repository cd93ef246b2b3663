/*
 * Builds the quick-controls row in code and registers the builder under the nib's name, so that
 * loading the nib yields the finished view. Small helpers make one kind of toolbar item each, and
 * the builder lines them up from left to right. No item gets a target or an action here: the tags
 * are what other code has to find and wire the controls by, so a changed tag breaks that link.
 */
#include "Accessory/QuickControls/VLNAccessoryQuickControlsNib.hpp"

#include "Platform/UI/Button.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ValueControls.hpp"

#include <vector>

namespace VLNAccessoryQuickControlsNib {

namespace {

constexpr double kRowHeight = 44;
constexpr double kFileWidth = 1024;

ui::BarButtonItemPtr barButton(ns::Integer tag, const char16_t* image) {
    auto item = ui::BarButtonItem::initWithTitle_style_target_action(ns::String(), ui::BarButtonItemStyle::Plain, nullptr,
                                                                     std::nullopt);
    // The empty title given at creation is cleared again, which leaves an item with an image and
    // no title at all.
    item->setTitle(std::nullopt);
    item->setImageName(ns::String(image));
    item->setTag(tag);
    return item;
}

ui::BarButtonItemPtr space(ns::Integer tag, double width) {
    auto item = ui::BarButtonItem::fixedSpace(width);
    item->setTag(tag);
    return item;
}

ui::BarButtonItemPtr stepper(ns::Integer tag) {
    auto control = std::make_shared<ui::Stepper>(ui::MakeRect(0, 0, cStepperWidth, cStepperHeight));
    control->setMinimumValue(0);
    // The resting value lies in the middle of the range, 3 between 0 and 6, so a step in either
    // direction has room and can be told from the value it leaves: 2 or 4.
    control->setMaximumValue(2 * cStepperRestingValue);
    control->setValue(cStepperRestingValue);
    control->setTag(tag);
    auto item = ui::BarButtonItem::initWithCustomView(control);
    // The control and the item that wraps it carry the same tag, so a lookup among the toolbar's
    // items and a handler that receives the control both see the same number.
    item->setTag(tag);
    return item;
}

ui::BarButtonItemPtr customButton(ns::Integer tag, const char16_t* image) {
    auto control = ui::Button::buttonWithType(ui::ButtonType::System);
    // The button is a square, 40 by 40 points, which fits the row's height of 44.
    control->setFrame(ui::MakeRect(0, 0, cButtonWidth, cButtonWidth));
    control->setImageNamed_forState(ns::String(image), ui::ControlStateNormal);
    control->setTag(tag);
    auto item = ui::BarButtonItem::initWithCustomView(control);
    item->setTag(tag);
    return item;
}

// Cursor steppers, undo group, the two deletes, the character group, the
// styles. Underline, strike-through, list and redo go first when the bar
// narrows; tab and delete-to-end next.
std::shared_ptr<ui::View> quickControlsView(const ns::ObjectPtr&) {
    // The order here is the order on screen. The steppers take 188 points, the two custom buttons
    // 80 and the fixed spaces 118, so 386 of the 1024 points are set here and the rest is left to
    // the thirteen image items and the flexible space at the end.
    const std::vector<ui::BarButtonItemPtr> items = {
        stepper(25),
        space(cStepperGapTag, 8),
        stepper(26),
        space(cCursorGapTag, 20),
        barButton(30, u"accQuick_Tab"),
        barButton(31, u"accQuick_Undo"),
        barButton(32, u"accQuick_Redo"),
        space(cUndoGapTag, 20),
        customButton(33, u"accQuick_DeleteForward"),
        customButton(40, u"accQuick_DeleteToStop"),
        space(cOldSystemGapTag, 10),
        space(cDeleteGapTag, 20),
        barButton(34, u"accQuick_Case"),
        barButton(35, u"accQuick_SpecialChars"),
        barButton(36, u"accQuick_Accents"),
        barButton(37, u"accQuick_Brackets"),
        space(cCharactersGapTag, 20),
        barButton(41, u"accQuick_Bold"),
        barButton(42, u"accQuick_Italic"),
        barButton(43, u"accQuick_Underline"),
        barButton(44, u"accQuick_Strikethrough"),
        barButton(46, u"accQuick_Marker"),
        barButton(47, u"accQuick_List"),
        space(cStyleGapTag, 20),
        ui::BarButtonItem::flexibleSpace(),
    };
    auto view = std::make_shared<ui::View>(ui::MakeRect(0, 0, kFileWidth, kRowHeight));
    auto toolbar = std::make_shared<ui::Toolbar>(ui::MakeRect(0, 0, kFileWidth, kRowHeight));
    toolbar->setItems(items);
    view->addSubview(toolbar);
    return view;
}

}  // namespace

void registerNib() {
    // The static is initialized on the first call only, and C++ lets one thread do it while others
    // wait. Whatever value came back is kept, so the registration is not tried again.
    static const bool registered = ui::Nib::registerNib(cNibName, quickControlsView);
    (void)registered;
}

}  // namespace VLNAccessoryQuickControlsNib
