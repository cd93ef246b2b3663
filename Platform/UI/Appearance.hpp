// Appearance proxies: values that every view of a kind takes when it enters
// a window, unless the proxy leaves them unset. A value set to nil is set:
// it puts the view back on the platform's default. Existing views pick up
// changed values when they enter a window again (remove and add back).
//
// Example:
//   ui::Appearance::shared().textView.tintColor = ui::Color::redColor();
//   window->addSubview(textView);   // the text view's caret is red now
#pragma once

#include "Platform/Text/Color.hpp"
#include "Platform/UI/NavigationBar.hpp"
#include "Platform/UI/Toolbar.hpp"

#include <optional>

namespace ui {

class View;

struct TextViewAppearance {
    std::optional<ColorPtr> tintColor;  // caret and selection
    std::optional<ColorPtr> textColor;
    std::optional<ColorPtr> backgroundColor;
};

struct SegmentedControlAppearance {
    std::optional<ColorPtr> tintColor;
    std::optional<ColorPtr> selectedSegmentTintColor;
};

struct StepperAppearance {
    std::optional<ColorPtr> tintColor;
};

struct SwitchAppearance {
    std::optional<ColorPtr> onTintColor;
};

struct ToolbarAppearance {
    std::optional<ColorPtr> tintColor;
    std::optional<ColorPtr> barTintColor;
    std::optional<BarStyle> barStyle;
    std::optional<bool> translucent;
};

class Appearance {
public:
    // The one registry of the process; every test starts with a fresh one.
    static Appearance& shared();

    TextViewAppearance textView;
    SegmentedControlAppearance segmentedControl;
    StepperAppearance stepper;
    SwitchAppearance switchControl;
    ToolbarAppearance toolbar;
    // The navigation bar's proxy (NavigationBar::appearance()).
    NavigationBarAppearance& navigationBar();

    // Puts the set values on the view and every view below it.
    void applyToViewTree(View& view) const;
};

}  // namespace ui
