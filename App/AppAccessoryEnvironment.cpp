// The bar's app-wide services in an app run.
#include "App/AppAccessoryEnvironment.hpp"

#include "Dictionary/Facade/VLNDictionary.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/Root/VLNRootViewController.hpp"

namespace velmora {

// Locking the weak root keeps it alive for this call; the inset is 0 once the root is gone or
// while its view is not loaded, which is checked before view() is asked.
double AppAccessoryEnvironment::rootBottomSafeAreaInset() const {
    auto root = root_.lock();
    return root && root->isViewLoaded() ? root->view()->safeAreaInsets().bottom : 0;
}

void AppAccessoryEnvironment::reportCategory_action_label_value(const ns::String& category, const ns::String& action,
                                                                const ns::String& label, std::optional<ns::Integer> value) {
    // The test is whether a value is present, not whether it is nonzero: 0 is sent as the number
    // 0, and only nullopt becomes an empty Id.
    VLNAnalytics::sharedInstance().reportCategory_action_label_value(category, action, label, value ? ns::Id(*value) : ns::Id());
}

// Does not use root_, so the warning is passed on even after the root screen is gone.
void AppAccessoryEnvironment::dictionaryHandleMemoryWarning() { VLNDictionary::getInstance()->handleMemoryWarning(); }

}  // namespace velmora
