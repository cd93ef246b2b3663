// The base of the three character panels (accented letters, brackets,
// special characters): a scroll view filling the panel with a content view
// of button rows, the theme-change flag that makes the rows be rebuilt, the
// content built when the panel appears, and the entries that `dump panel`
// lists and `panel tap N` reaches.
#pragma once

#include "Accessory/Panels/VLNAccessoryCharacterRows.hpp"
#include "Accessory/Panels/VLNAccessoryChildViewController.hpp"

namespace ns {
class Notification;
}
namespace ui {
class ScrollView;
}

class VLNAccessoryCharacterPanel : public VLNAccessoryChildViewController, public VLNAccessoryPanelDumping {
public:
    VLNAccessoryCharacterPanel(const ns::String& nibName, const ns::String& usageName);
    ~VLNAccessoryCharacterPanel() override;

    std::shared_ptr<ui::ScrollView> pScrollView;
    std::shared_ptr<ui::View> pContentView;
    double pContentWidth = 0;
    double pContentHeight = 0;
    bool pThemeChanged = false;

    // The interface: a scroll view filling the panel with the content view inside.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The headless popover sends no appearance events: its opening is the appearance.
    void didOpen() override { viewDidAppear(false); }
    void colorThemeDidChange(const ns::Notification& notification);
    // Builds or refreshes the rows for the panel's width.
    virtual void addViewContent() = 0;

    std::vector<ui::BarButtonItemPtr> entryItems() const override;

private:
    ns::ObjectPtr themeObserver_;
};
