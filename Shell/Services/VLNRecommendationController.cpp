// When to ask: the conditions of the check, the system review request with
// its fallback, postponements and the bookkeeping of an answer.
#include "Shell/Services/VLNRecommendationController.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/ReviewRequest.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"
#include "Toolkit/NYXReachability.hpp"

using namespace NSUserDefaults_NYXAdditions;

std::shared_ptr<VLNRecommendationController> VLNRecommendationController::getInstance() {
    return ns::SharedInstance<VLNRecommendationController>::get();
}

// The tokens exist only once a main view controller has been set, hence the tests.
VLNRecommendationController::~VLNRecommendationController() {
    auto& center = ns::NotificationCenter::defaultCenter();
    if (pReachabilityToken_) center.removeObserver(pReachabilityToken_);
    if (pWindowToken_) center.removeObserver(pWindowToken_);
}

std::shared_ptr<VLNRecommendationController> VLNRecommendationController::self() {
    return std::static_pointer_cast<VLNRecommendationController>(shared_from_this());
}

// The selector text is the request's name: cancel() finds a request only by the same text, the
// same target and the same empty argument, so the three must agree in both methods.
void VLNRecommendationController::after(const char16_t* selector, double delay, ns::Block<void()> call) {
    ns::RunLoop::main().performAfterDelay(shared_from_this(), ns::String(selector), ns::Id(), delay, std::move(call));
}

void VLNRecommendationController::cancel(const char16_t* selector) {
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), ns::String(selector), ns::Id());
}

void VLNRecommendationController::report(const char16_t* label) {
    VLNAnalytics::sharedInstance().reportCategory_action_label_value(ns::String(u"SOM"), ns::String(u"SOM_Recommendation"), ns::String(label), ns::Id());
}

// Gives an empty string when the bundle or its version is missing. Builds are compared as text, so
// any difference counts as another build.
ns::String VLNRecommendationController::currentBuild() {
    auto bundle = ns::Bundle::mainBundle();
    return bundle ? bundle->objectForInfoDictionaryKey(u"CFBundleVersion").stringValue().value_or(ns::String()) : ns::String();
}

// Starts the cycle of checks. The observers are added when no controller was set before, so
// swapping one controller for another doesn't register them twice. They hold this object weakly,
// as the notification center keeps the blocks.
void VLNRecommendationController::setMainViewContoller(const ui::ViewControllerPtr& controller) {
    if (!pMainViewController) {
        auto& center = ns::NotificationCenter::defaultCenter();
        std::weak_ptr<VLNRecommendationController> weak = self();
        // A change of the connection checks at once, without the first-check delay, because being
        // offline may have been the condition that failed.
        pReachabilityToken_ = center.addObserverForName_object_usingBlock(kReachabilityChangedNotification, ns::Id(), [weak](const ns::Notification&) {
            if (auto strong = weak.lock()) strong->checkForRecommendationActivity();
        });
        pWindowToken_ = center.addObserverForName_object_usingBlock(svc::UIWindowDidBecomeVisibleNotification, ns::Id(),
                                                                    [weak](const ns::Notification& notification) {
                                                                        if (auto strong = weak.lock())
                                                                            strong->askForRecommendationCheckAppleInterface(notification);
                                                                    });
    }
    pMainViewController = controller;
    auto me = self();
    after(u"checkForRecommendationActivity", cVLNRecommendationFirstCheckDelay, [me] { me->checkForRecommendationActivity(); });
}

// Setting the flag only makes later checks fail with "interacting". Clearing it schedules a fresh
// check after a pause, so the question doesn't appear the moment the others are done.
void VLNRecommendationController::setOthersAreInteracting(bool flag) {
    pOthersAreInteracting = flag;
    if (flag) return;
    auto me = self();
    after(u"checkForRecommendationActivity", cVLNRecommendationFirstCheckDelay, [me] { me->checkForRecommendationActivity(); });
}

// Collects all the values even when an early condition fails, and names the first failure in the
// order of the chain. A locked app that is also offline gives "locked"; with no failure the name
// stays unset.
VLNRecommendationInputs VLNRecommendationController::currentInputs() const {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    VLNRecommendationInputs inputs;
    inputs.locked = VLNLockScreenController::getInstance()->isLocked();
    inputs.othersAreInteracting = pOthersAreInteracting;
    inputs.internetAvailable = pInternetAvailable ? pInternetAvailable() : NYXReachability::getInstance().isInternetAvailable();
    inputs.nextTime = dateForKey(*defaults, VLN_Recommendation_NextTime);
    inputs.buildAgeSeconds = periodInSecondsForKey(*defaults, VLN_Settings_ActualBuildTime);
    inputs.buildLaunches = counterForKey_increment_startWith(*defaults, VLN_Settings_ActualBuildRetention, false, 0);
    inputs.postponements = counterForKey_increment_startWith(*defaults, VLN_Recommendation_PostponeCounter, false, 0);
    inputs.lastBuild = defaults->stringForKey(VLN_Recommendation_LastBuild);
    inputs.currentBuild = currentBuild();
    if (inputs.locked) inputs.failedCondition = "locked";
    else if (inputs.othersAreInteracting) inputs.failedCondition = "interacting";
    else if (!inputs.internetAvailable) inputs.failedCondition = "offline";
    else if (inputs.nextTime && inputs.nextTime->timeIntervalSinceNow() > 0) inputs.failedCondition = "postponed";
    else if (inputs.buildAgeSeconds < cVLNRecommendationMinimumBuildAge) inputs.failedCondition = "build-age";
    else if (inputs.buildLaunches < cVLNRecommendationMinimumLaunches) inputs.failedCondition = "launches";
    else if (inputs.lastBuild && *inputs.lastBuild == inputs.currentBuild) inputs.failedCondition = "acted-in-build";
    return inputs;
}

void VLNRecommendationController::checkForRecommendationActivity() {
    if (pRecommendationInProgress) return;
    // Set before the conditions are read and left set while a question is open, so a timer or a
    // connection change can't present a second one.
    pRecommendationInProgress = true;
    const VLNRecommendationInputs inputs = currentInputs();
    if (!inputs.failedCondition) {
        // The same build has been ruled out above, so a stored build means an answer in another
        // one. Stored "210" with "215" running passes true; a user who never answered passes
        // false.
        askForRecommendation(inputs.lastBuild.has_value());
        return;
    }
    // Other callers may have queued a check as well. They are dropped first, so a failed check
    // leaves a single recheck waiting.
    cancel(u"checkForRecommendationActivity");
    pRecommendationInProgress = false;
    auto me = self();
    after(u"checkForRecommendationActivity", cVLNRecommendationRecheckDelay, [me] { me->checkForRecommendationActivity(); });
}

// Chooses between the app's own alert and the system's review prompt. With 0 or 1 postponements
// the app asks itself; from 2 on the system is asked, with the app's alert as fallback.
void VLNRecommendationController::askForRecommendation(bool newBuild) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    const ns::Integer postponements = counterForKey_increment_startWith(*defaults, VLN_Recommendation_PostponeCounter, false, 0);
    if (postponements < 2) {
        askForRecommendationTKInterface(newBuild);
        return;
    }
    // Kept in a member because the fallback runs later and has no argument to carry it.
    pNewBuildFlag = newBuild;
    // Raised before the request, so a prompt window is recognised even if it appears during the
    // call.
    pCheckerFlag = true;
    svc::ReviewRequest::shared().requestReview();
    cancel(u"askForRecommendationNoAppleInterface");
    auto me = self();
    after(u"askForRecommendationNoAppleInterface", cVLNRecommendationSystemPromptFallback, [me] { me->askForRecommendationNoAppleInterface(); });
}

// Called for windows that become visible, and acts only while a system request is pending and the
// window has the prompt's class name. Seeing the prompt counts as an action, as nothing here
// learns what the user does in it.
void VLNRecommendationController::askForRecommendationCheckAppleInterface(const ns::Notification& notification) {
    if (!pCheckerFlag) return;
    const ns::ObjectPtr window = notification.object().object();
    if (!window || window->className() != svc::cReviewPromptWindowClassName) return;
    // Without this the app's own alert would follow on top of the system prompt.
    cancel(u"askForRecommendationNoAppleInterface");
    pCheckerFlag = false;
    report(u"apple");
    userTookAction();
    finishQuestion();
}

// Reached when no prompt window was seen in time. Clearing the flag first means a prompt that
// comes later is no longer taken for an answer.
void VLNRecommendationController::askForRecommendationNoAppleInterface() {
    pCheckerFlag = false;
    askForRecommendationTKInterface(pNewBuildFlag);
}

// Stores when to ask next and ends the question. The recheck still runs in the meantime, but fails
// as "postponed" until that date.
void VLNRecommendationController::postponeRecommendation(bool soon) {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    const ns::Integer count = counterForKey_increment_startWith(*defaults, VLN_Recommendation_PostponeCounter, true, 0);
    ns::Log("postponeRecommendation: Are we pushy? = %@ (No. of postpones: %@)", ns::String(soon ? u"YES" : u"NO"), ns::Id(count));
    // The count includes this postponement. With soon set, the first three wait
    // cVLNRecommendationPostponeSoon and from the fourth on cVLNRecommendationPostponePushy;
    // without it the long wait applies at any count.
    const double wait = !soon ? cVLNRecommendationPostponeLong : count > 3 ? cVLNRecommendationPostponePushy : cVLNRecommendationPostponeSoon;
    setDate_forKey(*defaults, ns::Date::dateWithTimeIntervalSinceNow(wait), VLN_Recommendation_NextTime);
    defaults->synchronize();
    report(u"postpone");
    finishQuestion();
    auto me = self();
    after(u"checkForRecommendationActivity", cVLNRecommendationRecheckDelay, [me] { me->checkForRecommendationActivity(); });
}

// Records an answer. Removing the counter lets the next round begin with the app's own alert
// again, while the date and the stored build must both be passed before that round can start.
void VLNRecommendationController::userTookAction() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(VLN_Recommendation_PostponeCounter);
    setDate_forKey(*defaults, ns::Date::dateWithTimeIntervalSinceNow(cVLNRecommendationAfterAction), VLN_Recommendation_NextTime);
    defaults->setObject_forKey(ns::Id(currentBuild()), VLN_Recommendation_LastBuild);
    defaults->synchronize();
    auto me = self();
    // A check that leads to a question queues no successor, so the cycle is started again here.
    after(u"checkForRecommendationActivity", cVLNRecommendationRecheckDelay, [me] { me->checkForRecommendationActivity(); });
}
