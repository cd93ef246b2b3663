// The question itself: the app's three alerts, the store's review page and
// the feedback mail.
#include "Shell/Services/VLNRecommendationController.hpp"

#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Text/Locale.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Services/MailOutbox.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Shell/App/VLNSettingsKeys.hpp"
#include "Toolkit/Additions/NSUserDefaults+NYXAdditions.hpp"
#include "Toolkit/Alerts/NYXAlertView.hpp"
#include "Toolkit/Additions/NSBundle+NYXAdditions.hpp"
#include "Toolkit/Pickers/NYXMailComposeViewController.hpp"

using namespace NSUserDefaults_NYXAdditions;

namespace {

// Build settings of the maker, read from the app's information dictionary.
ns::String infoText(const ns::String& key) {
    // A missing bundle, a missing key and a value without a string form all give an empty string,
    // so callers test for emptiness and not for an error.
    auto bundle = ns::Bundle::mainBundle();
    return bundle ? bundle->objectForInfoDictionaryKey(key).stringValue().value_or(ns::String()) : ns::String();
}

}  // namespace

// The identifier is inserted unchanged; for "42" the path ends in id42, followed by the query that
// asks for the review form.
ns::URLPtr VLNRecommendationController::reviewURLForAppStoreID(const ns::String& identifier) {
    return ns::URL::URLWithString(ns::stringWithFormat("itms-apps://store/app/id%@?action=write-review", identifier));
}

// Asks the opening question. Answers lead to postponeRecommendation() or to a second alert, and
// each way ends in finishQuestion() sooner or later.
void VLNRecommendationController::askForRecommendationTKInterface(bool newBuild) {
    report(u"presented");
    const ns::String opening = ns::stringWithFormat(ns::LocalizedString(newBuild ? u"VLN_LikeTheApp_OpeningUpdate" : u"VLN_LikeTheApp_Opening"),
                                                    NSBundle_NYXAdditions::getAppNameSimple());
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::String(u"😊"), opening, ns::LocalizedString(u"VLN_Dialog_Later"), {ns::LocalizedString(u"VLN_Dialog_Yes"), ns::LocalizedString(u"VLN_Dialog_No")});
    auto me = self();
    alert->showWithCompletion([me](ns::Object&, ns::Integer index) {
        // Index 0 is the cancel button and the others count from 1 in list order, so here 1 is Yes
        // and 2 is No. Reordering the titles above means changing these tests.
        if (index == 0) me->postponeRecommendation(true);
        else if (index == 1) me->showLoveAlert();
        else me->showHateAlert();
    });
}

void VLNRecommendationController::showLoveAlert() {
    report(u"like");
    // The update wording needs both the new-build flag and a stored wish to review, which the Yes
    // button below saves and the other button clears.
    const bool update = pNewBuildFlag && ns::UserDefaults::standardUserDefaults()->boolForKey(VLN_LikeTheApp_UserReviews);
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::String(u"😄"), ns::LocalizedString(update ? u"VLN_LikeTheApp_LoveUpdate" : u"VLN_LikeTheApp_Love"), ns::LocalizedString(u"VLN_Dialog_Later"),
        {ns::LocalizedString(u"VLN_Dialog_Yes"), ns::LocalizedString(u"VLN_Dialog_DontShowAgain")});
    auto me = self();
    alert->showWithCompletion([me](ns::Object&, ns::Integer index) {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        // Later returns before any flag is written, so the stored likes and reviews keep their
        // earlier values.
        if (index == 0) {
            me->postponeRecommendation(true);
            return;
        }
        if (index == 1) {
            me->report(u"review");
            // The store page opens after a delay, outside the alert's callback. The answer is
            // recorded and the question finished without waiting for it.
            me->after(u"writeReview", cVLNRecommendationAnswerDelay, [me] { me->writeReview(); });
            defaults->setBool_forKey(true, VLN_LikeTheApp_UserReviews);
        } else {
            me->report(u"no_action");
            defaults->setBool_forKey(false, VLN_LikeTheApp_UserReviews);
        }
        // Both remaining answers come from a user who said yes to the first question, so both
        // store the like. The flags are set before userTookAction(), which synchronizes the
        // defaults.
        defaults->setBool_forKey(true, VLN_LikeTheApp_UserLikes);
        me->userTookAction();
        me->finishQuestion();
    });
}

// The button order differs from the love alert: here 1 is "don't show again" and 2 is the mail.
void VLNRecommendationController::showHateAlert() {
    report(u"hate");
    const ns::String name = NSBundle_NYXAdditions::getAppNameSimple();
    auto alert = NYXAlertView::initWithTitle_message_cancelButtonTitle_otherButtonTitles(
        ns::String(u"😔"), ns::stringWithFormat(ns::LocalizedString(u"VLN_LikeTheApp_Hate"), name, name), ns::LocalizedString(u"VLN_Dialog_Later"),
        {ns::LocalizedString(u"VLN_Dialog_DontShowAgain"), ns::LocalizedString(u"VLN_LikeTheApp_WriteCritics")});
    auto me = self();
    alert->showWithCompletion([me](ns::Object&, ns::Integer index) {
        auto defaults = ns::UserDefaults::standardUserDefaults();
        if (index == 0) {
            // Passing false selects the long wait, however often the question has been postponed.
            me->postponeRecommendation(false);
            return;
        }
        if (index == 1) {
            me->report(u"no_action");
            defaults->setBool_forKey(false, VLN_LikeTheApp_UserWrites);
            defaults->setBool_forKey(false, VLN_LikeTheApp_UserLikes);
            me->userTookAction();
            me->finishQuestion();
            return;
        }
        // The question stays in progress until the mail flow ends.
        me->after(u"writeEmail", cVLNRecommendationAnswerDelay, [me] { me->writeEmail(); });
        defaults->setBool_forKey(false, VLN_LikeTheApp_UserLikes);
        // Counts as an action before the mail is written, so cancelling the mail doesn't bring the
        // question back in the same build.
        me->userTookAction();
    });
}

void VLNRecommendationController::writeReview() {
    const ns::String identifier = infoText(u"VLN_AppStoreID");
    // Without an identifier no page opens; the user's answer has been stored by then and stays.
    if (identifier.isEmpty()) return;
    if (auto url = reviewURLForAppStoreID(identifier)) ui::OpenURLService::shared().openURL(url);
}

void VLNRecommendationController::writeEmail() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // The platform's outbox answers unless the host or a test put its own answer in.
    const bool canSend = pCanSendMail ? pCanSendMail() : svc::MailOutbox::canSendMail();
    // Without a way to send, or a screen to present on, the user is told and the question ends as
    // not written. Skipping finishQuestion() here would leave it open.
    if (!canSend || !pMainViewController) {
        NYXAlertView::showSimpleWithTitle_message_withCompletion(ns::String(u" "), ns::LocalizedString(u"VLN_Share_Email_NotReady"), nullptr);
        defaults->setBool_forKey(false, VLN_LikeTheApp_UserWrites);
        finishQuestion();
        // userTookAction() synchronized before this result was known, so the new flag needs a
        // synchronize of its own.
        defaults->synchronize();
        return;
    }
    // Passing false reads the counters without raising them, so writing a mail doesn't count as a
    // launch.
    const ns::Integer lifetime = counterForKey_increment_startWith(*defaults, VLN_Settings_LifetimeRetention, false, 0);
    const ns::Integer build = counterForKey_increment_startWith(*defaults, VLN_Settings_ActualBuildRetention, false, 0);
    const ns::Locale locale = ns::Locale::currentLocale();
    const ns::String localeIdentifier = locale.localeIdentifier();
    // The arguments must follow the placeholders. With build 210, 40 launches in all and 7 in this
    // build, the brackets read (210-40-7). A locale without a display name is shown by its
    // identifier.
    const ns::String body = ns::stringWithFormat(
        "App version: %@ %@ (%@-%@-%@) %@; %@\n\n%@\n…\n\n", NSBundle_NYXAdditions::getAppName(), infoText(u"CFBundleShortVersionString"),
        currentBuild(), ns::Id(lifetime), ns::Id(build), ns::LocalizedString(u"VLN_General_UILanguage"),
        locale.localizedStringForLocaleIdentifier(localeIdentifier).value_or(localeIdentifier),
        ns::LocalizedString(u"VLN_LikeTheApp_CriticsMessage"));
    if (pCloseKeyboardPopover) pCloseKeyboardPopover();
    auto composer = std::make_shared<NYXMailComposeViewController>();
    composer->setSubject(ns::LocalizedString(u"VLN_LikeTheApp_CriticsTitle"));
    composer->setToRecipients({infoText(u"VLN_SupportEmailAddress")});
    composer->setMessageBody_isHTML(body, false);
    auto me = self();
    composer->presentOnViewController_animated_withCompletion(
        pMainViewController, true, [me, defaults](NYXMailComposeViewController&, svc::MailComposeResult result, const ns::ErrorPtr& error) {
            // A saved draft counts as written just like a sent mail; any other result stores false
            // and is reported as no action. An error is logged but doesn't alter this.
            const bool written = result == svc::MFMailComposeResultSaved || result == svc::MFMailComposeResultSent;
            defaults->setBool_forKey(written, VLN_LikeTheApp_UserWrites);
            me->report(written ? u"email" : u"no_action");
            if (error) ns::Log("E-mail error: %@\n", error->localizedDescription());
            me->finishQuestion();
            defaults->synchronize();
        });
}
