// The review prompt: once a build has been used for 14 days and launched 5
// times, at a good moment (unlocked, online, nothing else asking), the user
// is asked whether they like the app; a yes leads to the store's review page
// (or, after two postponements, to the system's own review request), a no
// offers a feedback mail. Answers and postponements space the questions out.
// Main thread only; one shared instance for the run.
//
// Example (the root screen at its initialisation):
//   VLNRecommendationController::getInstance()->setMainViewContoller(root);
#pragma once

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Services/UserDefaults.hpp"
#include "Platform/UI/ViewController.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

inline const ns::String VLN_Recommendation_NextTime = u"VLN_Recommendation_NextTime";
inline const ns::String VLN_Recommendation_PostponeCounter = u"VLN_Recommendation_PostponeCounter";
inline const ns::String VLN_Recommendation_LastBuild = u"VLN_Recommendation_LastBuild";
inline const ns::String VLN_LikeTheApp_UserReviews = u"VLN_LikeTheApp_UserReviews";
inline const ns::String VLN_LikeTheApp_UserLikes = u"VLN_LikeTheApp_UserLikes";
inline const ns::String VLN_LikeTheApp_UserWrites = u"VLN_LikeTheApp_UserWrites";

// The timing of the prompt, in seconds.
constexpr double cVLNRecommendationFirstCheckDelay = 1.0;
constexpr double cVLNRecommendationRecheckDelay = 86400.0;
constexpr double cVLNRecommendationMinimumBuildAge = 1209600.0;
constexpr long cVLNRecommendationMinimumLaunches = 5;
constexpr double cVLNRecommendationSystemPromptFallback = 5.0;
constexpr double cVLNRecommendationAnswerDelay = 0.5;
constexpr double cVLNRecommendationAfterAction = 1209600.0;
constexpr double cVLNRecommendationPostponeSoon = 604800.0;
constexpr double cVLNRecommendationPostponePushy = 259200.0;
constexpr double cVLNRecommendationPostponeLong = 1209600.0;

// What the check reads, for the host's status report.
struct VLNRecommendationInputs {
    bool locked = false;
    bool othersAreInteracting = false;
    bool internetAvailable = false;
    std::optional<ns::Date> nextTime;
    double buildAgeSeconds = -1;  // -1 without a build date
    ns::Integer buildLaunches = 0;
    ns::Integer postponements = 0;
    std::optional<ns::String> lastBuild;
    ns::String currentBuild;
    // The first condition that fails ("locked", "interacting", "offline",
    // "postponed", "build-age", "launches", "acted-in-build"); nil when the question would be asked.
    std::optional<std::string> failedCondition;
};

class VLNRecommendationController final : public ns::Object {
public:
    static std::shared_ptr<VLNRecommendationController> getInstance();
    ~VLNRecommendationController() override;

    ui::ViewControllerPtr pMainViewController;
    bool pRecommendationInProgress = false;
    bool pOthersAreInteracting = false;
    bool pNewBuildFlag = false;
    bool pCheckerFlag = false;

    // What the device answers (replaceable by the host and tests): whether
    // the internet is reachable (nil: the shared reachability watch) and
    // whether a mail account can send (nil: the platform's outbox).
    std::function<bool()> pInternetAvailable;
    std::function<bool()> pCanSendMail;
    // Closes the accessory bar's open panel before the mail composer comes
    // up; the bar lives above the shell and registers it at start.
    std::function<void()> pCloseKeyboardPopover;

    void setMainViewContoller(const ui::ViewControllerPtr& controller);
    void setOthersAreInteracting(bool flag);
    bool isRecommendationInProgress() const { return pRecommendationInProgress; }

    // The inputs and the first failing condition, read without changing anything.
    VLNRecommendationInputs currentInputs() const;

    void checkForRecommendationActivity();
    void askForRecommendation(bool newBuild);
    void askForRecommendationCheckAppleInterface(const ns::Notification& notification);
    void askForRecommendationNoAppleInterface();
    void askForRecommendationTKInterface(bool newBuild);
    void postponeRecommendation(bool soon);
    void userTookAction();
    void writeEmail();
    void writeReview();

    // The build number (CFBundleVersion) of the running app; empty when unknown.
    static ns::String currentBuild();
    // The store's write-review address for an app id.
    static ns::URLPtr reviewURLForAppStoreID(const ns::String& identifier);

    ns::String className() const override { return u"VLNRecommendationController"; }

private:
    std::shared_ptr<VLNRecommendationController> self();
    void after(const char16_t* selector, double delay, ns::Block<void()> call);
    void cancel(const char16_t* selector);
    void report(const char16_t* label);
    void showLoveAlert();
    void showHateAlert();
    void finishQuestion() { pRecommendationInProgress = false; }

    ns::ObjectPtr pReachabilityToken_;
    ns::ObjectPtr pWindowToken_;
};
