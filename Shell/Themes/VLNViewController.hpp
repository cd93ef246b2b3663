// The base of the app's themed screens. When its view has loaded it applies
// the current theme to the screen's theme data, then localises the texts of
// its interface, then their accessibility texts; any of the three objects
// may be missing, and only its step is skipped. The status-bar style is read
// from the current theme each time it is asked for.
#pragma once

#include "Platform/UI/Toolbar.hpp"
#include "Platform/UI/ViewController.hpp"
#include "Shell/Themes/VLNThemeData.hpp"
#include "Toolkit/NYXNibLocalizer.hpp"

namespace cd {
class ManagedObjectContext;
}
class VLNAppDelegate;

class VLNViewController : public ui::ViewController {
public:
    using ui::ViewController::ViewController;

    std::shared_ptr<NYXNibLocalizer> pLocalizer;
    std::shared_ptr<NYXNibVoiceOverHelper> pVoiceOverHelper;
    std::shared_ptr<VLNThemeData> pThemeData;

    void viewDidLoad() override;
    // The current theme's status-bar style; 0 (default) before the first theme.
    ns::Integer preferredStatusBarStyle() const;

    // The shared application's delegate, or nil.
    std::shared_ptr<VLNAppDelegate> pAppDelegate() const;
    // The delegate's document-store context; nil without a delegate.
    std::shared_ptr<cd::ManagedObjectContext> pManagedObjectContext() const;

    // Hooks the root controller and the text page call on the screen they hold.
    virtual void notifyVelmoraDidChange() {}
    virtual void notifyVelmoraNeedsAttention(bool attention) { (void)attention; }

protected:
    // One titled toolbar button of a screen: the property that keeps it, its
    // label (also its accessibility label) and the screen's method its action runs.
    template <class Screen>
    struct ToolbarButton {
        std::shared_ptr<ui::BarButtonItem>* property;
        const char16_t* label;
        const char16_t* action;
        void (Screen::*method)(const ns::ObjectPtr&);
    };

    // Makes each button with this screen as its target, registers its action
    // and keeps it in its property; the items come back in table order.
    template <class Screen, std::size_t N>
    std::vector<std::shared_ptr<ui::BarButtonItem>> makeToolbarButtons(const ToolbarButton<Screen> (&buttons)[N]) {
        std::vector<std::shared_ptr<ui::BarButtonItem>> items;
        for (const auto& button : buttons) {
            registerAction(button.action, button.method);
            auto item = ui::BarButtonItem::initWithTitle_style_target_action(button.label, ui::BarButtonItemStyle::Plain,
                                                                            shared_from_this(), ns::String(button.action));
            item->setAccessibilityLabel(ns::String(button.label));
            *button.property = item;
            items.push_back(std::move(item));
        }
        return items;
    }
};
