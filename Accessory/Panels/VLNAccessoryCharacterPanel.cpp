// The character panels' base: views, theme flag, appearance, entries.
#include "Accessory/Panels/VLNAccessoryCharacterPanel.hpp"

#include "Editor/TextRules/VLNEditorSettings.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/UI/ScrollView.hpp"

namespace {

// The size before any layout; the content view starts with this width and no height, and a panel
// sets its real frame when it builds its rows.
constexpr double kInitialWidth = 320;
constexpr double kInitialHeight = 180;

}  // namespace

VLNAccessoryCharacterPanel::VLNAccessoryCharacterPanel(const ns::String& nibName, const ns::String& usageName)
    : VLNAccessoryChildViewController(nibName, usageName) {}

VLNAccessoryCharacterPanel::~VLNAccessoryCharacterPanel() {
    // The observer exists only once viewDidLoad has run, so a panel whose view was not loaded has
    // nothing to remove.
    if (themeObserver_) ns::NotificationCenter::defaultCenter().removeObserver(themeObserver_);
}

void VLNAccessoryCharacterPanel::loadView() {
    auto root = std::make_shared<ui::View>(ui::MakeRect(0, 0, kInitialWidth, kInitialHeight));
    pScrollView = std::make_shared<ui::ScrollView>(root->bounds());
    pContentView = std::make_shared<ui::View>(ui::MakeRect(0, 0, kInitialWidth, 0));
    pScrollView->addSubview(pContentView);
    root->addSubview(pScrollView);
    setView(root);
}

void VLNAccessoryCharacterPanel::viewDidLoad() {
    VLNAccessoryChildViewController::viewDidLoad();
    pThemeChanged = false;
    // The block holds the panel weakly, so the registration does not keep it alive and the
    // destructor can still run and remove the observer.
    std::weak_ptr<VLNAccessoryCharacterPanel> weak = std::static_pointer_cast<VLNAccessoryCharacterPanel>(shared_from_this());
    themeObserver_ = ns::NotificationCenter::defaultCenter().addObserverForName_object_usingBlock(
        VLNThemeManagerDidChangeThemeNotification, {}, [weak](const ns::Notification& n) {
            if (auto self = weak.lock()) self->colorThemeDidChange(n);
        });
}

// Only marks the content as outdated; the bracket panel rebuilds its rows and clears the flag at
// its next addViewContent.
void VLNAccessoryCharacterPanel::colorThemeDidChange(const ns::Notification&) { pThemeChanged = true; }

void VLNAccessoryCharacterPanel::viewDidAppear(bool animated) {
    VLNAccessoryChildViewController::viewDidAppear(animated);
    // Content is added on each appearance, after the base class has done its part, so a theme
    // change made while the panel was hidden is picked up here.
    addViewContent();
}

std::vector<ui::BarButtonItemPtr> VLNAccessoryCharacterPanel::entryItems() const {
    // Before loadView there is no content view, and the list is empty.
    return pContentView ? VLNAccessoryCharacterRows::entryItems(*pContentView) : std::vector<ui::BarButtonItemPtr>{};
}
