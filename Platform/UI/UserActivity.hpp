// User activities: what the user was doing, offered to the system so that it
// can bring them back (a search result, the app's own entry in the search,
// a tapped widget). An activity made current is the device's current one;
// the system hands an activity back to the app through its delegate's
// continue entry, in a turn of the main run loop.
//
// Example:
//   auto activity = std::make_shared<ui::UserActivity>(u"org.example.home");
//   activity->setTitle(u"Home");
//   activity->becomeCurrent();
//   ui::ApplicationContinueUserActivity(activity, [](bool handled) { ... });
#pragma once

#include "Platform/Foundation/Services/URL.hpp"
#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/Foundation/Values/Date.hpp"
#include "Platform/Foundation/Values/Id.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Application;
class UserActivity;
using UserActivityPtr = std::shared_ptr<UserActivity>;

// The type of the activity the system search continues for one of the app's
// items, and the user-info key holding the item's unique id.
inline const ns::String cSearchableItemActionType = u"com.apple.corespotlightitem";
inline const ns::String cSearchableItemActivityIdentifier = u"kCSSearchableItemActivityIdentifier";

class UserActivityDelegate {
public:
    virtual ~UserActivityDelegate() = default;
    virtual void userActivityWillSave(UserActivity& activity) { (void)activity; }
    virtual void userActivityWasContinued(UserActivity& activity) { (void)activity; }
};

class UserActivity final : public ns::Object {
public:
    explicit UserActivity(ns::String activityType) : activityType_(std::move(activityType)) {}
    ns::String className() const override { return u"NSUserActivity"; }

    const ns::String& activityType() const { return activityType_; }
    const std::optional<ns::String>& title() const { return title_; }
    void setTitle(std::optional<ns::String> title) { title_ = std::move(title); }
    const ns::Dictionary& userInfo() const { return userInfo_; }
    void setUserInfo(ns::Dictionary info) { userInfo_ = std::move(info); }
    const std::vector<ns::String>& requiredUserInfoKeys() const { return requiredUserInfoKeys_; }
    void setRequiredUserInfoKeys(std::vector<ns::String> keys) { requiredUserInfoKeys_ = std::move(keys); }
    const std::vector<ns::String>& keywords() const { return keywords_; }
    void setKeywords(std::vector<ns::String> keywords) { keywords_ = std::move(keywords); }
    const ns::URLPtr& webpageURL() const { return webpageURL_; }
    void setWebpageURL(ns::URLPtr url) { webpageURL_ = std::move(url); }
    const std::optional<ns::Date>& expirationDate() const { return expirationDate_; }
    void setExpirationDate(std::optional<ns::Date> date) { expirationDate_ = date; }

    bool isEligibleForSearch() const { return eligibleForSearch_; }
    void setEligibleForSearch(bool flag) { eligibleForSearch_ = flag; }
    bool isEligibleForPublicIndexing() const { return eligibleForPublicIndexing_; }
    void setEligibleForPublicIndexing(bool flag) { eligibleForPublicIndexing_ = flag; }
    bool isEligibleForHandoff() const { return eligibleForHandoff_; }
    void setEligibleForHandoff(bool flag) { eligibleForHandoff_ = flag; }

    // The intent an interaction carried (a widget's configuration): its
    // parameters by name, nil when the activity came without one.
    const std::optional<ns::Dictionary>& interactionIntentParameters() const { return intentParameters_; }
    void setInteractionIntentParameters(std::optional<ns::Dictionary> parameters) { intentParameters_ = std::move(parameters); }

    void setDelegate(std::weak_ptr<UserActivityDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<UserActivityDelegate> delegate() const { return delegate_.lock(); }

    // The device's current activity becomes this one (after its delegate was
    // told it is saved); an expired activity is not taken.
    void becomeCurrent();
    void invalidate();
    bool isValid() const { return valid_; }
    // Every key of requiredUserInfoKeys is present in the user info.
    bool hasRequiredUserInfo() const;
    // The current activity, nil when none (or it expired or was invalidated).
    static UserActivityPtr currentActivity();
    static void resetCurrentActivity();

private:
    ns::String activityType_;
    std::optional<ns::String> title_;
    ns::Dictionary userInfo_;
    std::vector<ns::String> requiredUserInfoKeys_;
    std::vector<ns::String> keywords_;
    ns::URLPtr webpageURL_;
    std::optional<ns::Date> expirationDate_;
    bool eligibleForSearch_ = false;
    bool eligibleForPublicIndexing_ = false;
    bool eligibleForHandoff_ = true;
    bool valid_ = true;
    std::optional<ns::Dictionary> intentParameters_;
    std::weak_ptr<UserActivityDelegate> delegate_;
};

// The app delegate's entry for continued activities. The restoration handler
// takes the objects that should restore their state; callers may ignore it.
class ApplicationUserActivityContinuing {
public:
    using RestorationHandler = ns::Block<void(const std::vector<ns::ObjectPtr>& objects)>;
    virtual ~ApplicationUserActivityContinuing() = default;
    virtual bool application_continueUserActivity_restorationHandler(Application& application, const UserActivityPtr& activity,
                                                                     const RestorationHandler& restorationHandler) = 0;
};

// Hands the activity to the application's delegate in a turn of the main run
// loop; `answered` gets its answer, NO when the delegate takes no activities.
void ApplicationContinueUserActivity(const UserActivityPtr& activity, ns::Block<void(bool handled)> answered = nullptr);

}  // namespace ui
