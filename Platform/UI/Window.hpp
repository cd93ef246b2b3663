// Windows: the root of a view tree, holding the root view controller, with
// the screen's bounds and safe area, and an interface style that may
// override the device's.
#pragma once

#include "Platform/UI/View.hpp"

namespace ui {

class Window : public View {
public:
    // A window covering the main screen.
    Window();
    explicit Window(const Rect& frame) : View(frame) {}

    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    // Shows the controller's view in the window; a visible window lets the old
    // root disappear and the new one appear.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    // Makes the window the application's key window and shows it.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    UserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
    void setOverrideUserInterfaceStyle(UserInterfaceStyle style);
    TraitCollection traitCollection() const override;

    // The screen's safe area, for a window covering the screen.
    EdgeInsets windowSafeAreaInsets() const;

    // The screen rotated or the device changed: follow the screen's bounds,
    // tell the controllers about the new size, then about changed traits.
    void screenDidChange();
    // Tells every view and controller when the traits differ from the last ones seen.
    void updateTraits();

    ResponderPtr nextResponder() const override;

private:
    std::shared_ptr<ViewController> rootViewController_;
    UserInterfaceStyle overrideStyle_ = UserInterfaceStyle::Unspecified;
    TraitCollection lastTraits_ = TraitCollection::current();
};

}  // namespace ui
