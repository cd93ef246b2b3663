// A screen's theme data: re-coloured by the current theme on every change.
#include "Shell/Themes/VLNThemeData.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Shell/Themes/VLNThemeManager.hpp"

// Ties a screen's theme data to the theme manager: creation registers it for the change
// notification, each notification has the current theme recolour the listed groups, and
// destruction unregisters it. Registration happens after make_shared because it needs a shared
// pointer to the object, which does not exist yet inside a constructor.
std::shared_ptr<VLNThemeData> VLNThemeData::themeData() {
    auto data = std::make_shared<VLNThemeData>();
    data->registerToNotificationCenter();
    return data;
}

// Removal goes by the raw this pointer, since shared_from_this no longer works once the destructor
// runs.
VLNThemeData::~VLNThemeData() { unregisterFromNotificationCenter(); }

void VLNThemeData::updateUsingCurrentTheme() {
    if (auto theme = VLNThemeManager::sharedManager()->currentTheme()) theme->applyThemeWithThemeData(*this);
}

ns::AttributedString VLNThemeData::themedPickerViewRowWithTitle(const ns::String& title) {
    auto theme = VLNThemeManager::sharedManager()->currentTheme();
    if (!theme || !theme->pLabelTextColor()) return ns::AttributedString(title);
    return ns::AttributedString(title, ns::Dictionary{{ns::ForegroundColorAttributeName, ns::Id(theme->pLabelTextColor())}});
}

void VLNThemeData::registerToNotificationCenter() {
    auto self = std::static_pointer_cast<VLNThemeData>(shared_from_this());
    ns::NotificationCenter::defaultCenter().addObserver_selector_name_object(
        self, &VLNThemeData::onThemeDidChangeNotification, u"onThemeDidChangeNotification:",
        VLNThemeManagerDidChangeThemeNotification);
}

void VLNThemeData::unregisterFromNotificationCenter() {
    ns::NotificationCenter::defaultCenter().removeObserver_name_object(this, VLNThemeManagerDidChangeThemeNotification);
}

void VLNThemeData::onThemeDidChangeNotification(const ns::Notification& notification) {
    (void)notification;
    // The notification's content is not needed: the manager stores the new theme's ID before it
    // posts, so the lookup finds the new theme.
    updateUsingCurrentTheme();
}
