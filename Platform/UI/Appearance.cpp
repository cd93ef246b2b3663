// The appearance registry and how its values reach the views of each kind.
#include "Platform/UI/Appearance.hpp"

#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/TextView.hpp"
#include "Platform/UI/ValueControls.hpp"

namespace ui {

namespace {

// The test asks whether the optional holds a value, not what that value is: a null ColorPtr or a
// translucent of false still reaches the setter.
template <class T, class Setter>
void put(const std::optional<T>& value, Setter setter) {
    if (value) setter(*value);
}

// The casts also match subclasses, and only the first match applies. A new kind that derives from
// one listed here must be tested before its base, or it would get the base's values instead.
void applyToView(const Appearance& appearance, View& view) {
    if (auto* text = dynamic_cast<TextView*>(&view)) {
        put(appearance.textView.tintColor, [&](const ColorPtr& c) { text->setTintColor(c); });
        put(appearance.textView.textColor, [&](const ColorPtr& c) { text->setTextColor(c); });
        put(appearance.textView.backgroundColor, [&](const ColorPtr& c) { text->setBackgroundColor(c); });
    } else if (auto* segmented = dynamic_cast<SegmentedControl*>(&view)) {
        put(appearance.segmentedControl.tintColor, [&](const ColorPtr& c) { segmented->setTintColor(c); });
        put(appearance.segmentedControl.selectedSegmentTintColor,
            [&](const ColorPtr& c) { segmented->setSelectedSegmentTintColor(c); });
    } else if (auto* stepper = dynamic_cast<Stepper*>(&view)) {
        put(appearance.stepper.tintColor, [&](const ColorPtr& c) { stepper->setTintColor(c); });
    } else if (auto* toggle = dynamic_cast<Switch*>(&view)) {
        put(appearance.switchControl.onTintColor, [&](const ColorPtr& c) { toggle->setOnTintColor(c); });
    } else if (auto* toolbar = dynamic_cast<Toolbar*>(&view)) {
        put(appearance.toolbar.tintColor, [&](const ColorPtr& c) { toolbar->setTintColor(c); });
        put(appearance.toolbar.barTintColor, [&](const ColorPtr& c) { toolbar->setBarTintColor(c); });
        put(appearance.toolbar.barStyle, [&](BarStyle s) { toolbar->setBarStyle(s); });
        put(appearance.toolbar.translucent, [&](bool t) { toolbar->setTranslucent(t); });
    }
}

}  // namespace

Appearance& Appearance::shared() { return *ns::SharedInstance<Appearance>::get(); }

// These values live with NavigationBar, and applyToView has no branch for them, so applyToViewTree
// does not put them on a bar.
NavigationBarAppearance& Appearance::navigationBar() { return *NavigationBar::appearance(); }

void Appearance::applyToViewTree(View& view) const {
    applyToView(*this, view);
    // The loop walks a copy of the list, so a setter that adds or removes subviews cannot
    // invalidate it.
    auto children = view.subviews();
    for (auto& child : children) applyToViewTree(*child);
}

}  // namespace ui
