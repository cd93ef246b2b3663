/*
 * Turns one incoming x-callback URL into a page change and an answer to the calling app. The URL
 * and a weak reference to the root are stored first, then a delayed call checks the lock, reads
 * the request and picks an error, an action or plain success. An action is looked up by path and
 * has to end in finishWithSuccess or finishWithError. Both open the matching callback address, if
 * there is one, and then go through finished, which posts the notification. The request is parsed
 * from the stored URL whenever it is needed, so that URL has to stay in place until the end.
 */
#include "Shell/Services/VLNXCallbackUrlController.hpp"

#include "Editor/Pages/VLNTextDocumentViewController.hpp"
#include "Editor/TextView/VLNTextView.hpp"
#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Services/Bundle.hpp"
#include "Platform/Foundation/Services/URLComponents.hpp"
#include "Platform/Foundation/Values/Format.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/UI/Application.hpp"
#include "Platform/UI/OpenURLService.hpp"
#include "Shell/App/VLNAnalytics.hpp"
#include "Shell/App/VLNAppDelegate.hpp"
#include "Shell/Lock/VLNLockScreenController.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"
#include "Toolkit/Text/NSString+NYXAdditions_Display.hpp"

namespace {

// The handling waits this long after the URL came in, and as long again while the lock is up.
constexpr double cHandlingDelay = 1.0;

}  // namespace

// The two tables chain path to name to member function, so a new action needs an entry in both,
// joined by the same name. Its path must also pass the request's isSupportedAction, or it is
// refused before the tables are consulted.
VLNXCallbackUrlController::VLNXCallbackUrlController() {
    pActionHandlers_ = {{u"/create", u"handleCreateAction"}, {u"/append", u"handleAppendAction"}};
    pOperations_ = {{u"handleCreateAction", &VLNXCallbackUrlController::handleCreateAction},
                    {u"handleAppendAction", &VLNXCallbackUrlController::handleAppendAction}};
}

VLNXCallbackUrlRequest VLNXCallbackUrlController::request() const {
    return pURL_ ? VLNXCallbackUrlRequest::read(*pURL_) : VLNXCallbackUrlRequest();
}

// Only the unsupported-action message quotes the action; a missing one is put in as an empty
// string. Codes without a case of their own get the internal message but keep their number in the
// error.
ns::ErrorPtr VLNXCallbackUrlController::errorWithCode(ns::Integer code, const std::optional<ns::String>& action) {
    ns::String message;
    switch (code) {
    case VLNXCallbackUrlErrorUnsupportedAction:
        message = ns::stringWithFormat(ns::LocalizedString(u"VLN_XCURL_Error_UnsupportedAction"), action.value_or(ns::String()));
        break;
    case VLNXCallbackUrlErrorDocumentNotEditable: message = ns::LocalizedString(u"VLN_XCURL_Error_DocumentNotEditable"); break;
    case VLNXCallbackUrlErrorTextTooLong: message = ns::LocalizedString(u"VLN_XCURL_Error_TextTooLong"); break;
    default: message = ns::LocalizedString(u"VLN_XCRUL_Error_Internal"); break;
    }
    return ns::Error::errorWithDomain_code_message(cVLNXCallbackUrlErrorDomain, code, message);
}

ns::URLPtr VLNXCallbackUrlController::errorCallbackURL(const ns::URL& errorURL, const ns::Error& error) {
    auto components = ns::URLComponents::componentsWithURL(errorURL);
    components.setQueryItems(std::vector<ns::URLQueryItem>{
        {u"errorCode", ns::stringWithFormat("%ld", error.code())},
        {u"errorMessage", error.localizedDescription()},
    });
    auto rebuilt = components.URL();
    return rebuilt ? rebuilt : std::make_shared<const ns::URL>(errorURL);
}

bool VLNXCallbackUrlController::handleApplication_openURL_withRootViewController(ui::Application& application, const ns::URLPtr& url,
                                                                                 const std::shared_ptr<VLNRootViewController>& root) {
    (void)application;
    // Stored before the check because request() reads this member; a URL that is then refused
    // stays readable through pURL().
    pURL_ = url;
    pRootViewController_ = root;
    if (!url || !request().isXCallbackURL) return false;
    auto delegate = std::dynamic_pointer_cast<VLNAppDelegate>(ui::Application::sharedApplication().delegate());
    if (delegate && delegate->pQuickActionController()) delegate->pQuickActionController()->setPPreventOnActivation(true);
    // shared_from_this needs a controller already owned by a shared_ptr, as make_shared gives; one
    // on the stack cannot be used here.
    auto self = std::static_pointer_cast<VLNXCallbackUrlController>(shared_from_this());
    // The request keeps the controller alive until it has run.
    ns::RunLoop::main().performAfterDelay(self, u"handleURL", ns::Id(), cHandlingDelay, [self] { self->handleURLAfterDelay(); });
    return true;
}

void VLNXCallbackUrlController::handleURLAfterDelay() {
    if (VLNLockScreenController::getInstance()->isLocked()) {
        // Nothing changes behind the lock screen; the page is looked at again after the unlock.
        auto self = std::static_pointer_cast<VLNXCallbackUrlController>(shared_from_this());
        // There is no limit on the number of rounds. With an unlock 2.5 s after the URL came in,
        // the checks at about 1 s and 2 s find the lock up and the one at about 3 s goes on.
        ns::RunLoop::main().performAfterDelay(self, u"handleURL", ns::Id(), cHandlingDelay, [self] { self->handleURLAfterDelay(); });
        return;
    }
    const VLNXCallbackUrlRequest current = request();
    for (const auto& refused : current.refusedCallbacks)
        ns::Log("x-callback-url: callback address '%@' refused (not another app's absolute URL)",
                NSString_NYXAdditions::displaySafeString(refused));
    // The order decides which error is reported: an unknown action with an overlong text ends with
    // code 2, not 5. A URL without an action counts as success, so its success address is still
    // opened.
    if (current.action && !current.isSupportedAction)
        finishWithError(errorWithCode(VLNXCallbackUrlErrorUnsupportedAction, current.action));
    else if (current.textTooLong)
        finishWithError(errorWithCode(VLNXCallbackUrlErrorTextTooLong));
    else if (current.action)
        runAction();
    else
        finishWithSuccess();

    // Reached after failures as well as successes, but not on rounds that found the lock up, so a
    // request is reported once. A missing action compares unequal to both paths and becomes
    // XCURL_Other.
    const ns::String action = current.action == u"/append"   ? ns::String(u"XCURL_Append")
                              : current.action == u"/create" ? ns::String(u"XCURL_Create")
                                                             : ns::String(u"XCURL_Other");
    VLNAnalytics::sharedInstance().report(VLNAnalytics::getReportWithCategory_action_label_value(
        u"XCURL", action, current.sourceApp.value_or(u"Unknown"), 0));
}

void VLNXCallbackUrlController::runAction() {
    // The action is dereferenced unchecked, so this may only be called when the request has one.
    auto name = pActionHandlers_.find(*pAction());
    // A path missing from the first table yields the end of the second, so the single test below
    // catches a gap in either.
    auto operation = name == pActionHandlers_.end() ? pOperations_.end() : pOperations_.find(name->second);
    if (operation == pOperations_.end()) {
        finishWithError(errorWithCode(VLNXCallbackUrlErrorInternal));
        return;
    }
    (this->*(operation->second))();
}

void VLNXCallbackUrlController::handleCreateAction() {
    if (auto root = pRootViewController_.lock()) root->openNewPageWithTextContent(pParamText());
    finishWithSuccess();
}

void VLNXCallbackUrlController::handleAppendAction() {
    auto root = pRootViewController_.lock();
    auto page = root ? root->pCurrentTextDocumentViewController() : nullptr;
    if (!page || !page->pTextView) {
        finishWithError(errorWithCode(VLNXCallbackUrlErrorDocumentNotEditable));
        return;
    }
    const auto text = pParamText();
    // A missing or empty text leaves the page alone and still ends in success.
    if (text && !text->isEmpty()) {
        auto& view = *page->pTextView;
        const ns::String whole = view.text();
        const ns::String placeholder = ns::LocalizedString(u"VLN_General_EmptyPage");
        // A page showing just the placeholder is replaced whole, any other gets the text at its
        // end. With a 5-character placeholder the range is {0, 5}; for "abc" it is {3, 0}, and no
        // separator is put in between.
        const ns::Range range = whole == placeholder ? ns::Range{0, whole.length()} : ns::Range{whole.length(), 0};
        view.replaceRange_withString_moveCursor(range, *text, VLNTextViewCursorMoveKeepSelection);
    }
    finishWithSuccess();
}

void VLNXCallbackUrlController::finishWithSuccess() {
    // The ignore flag holds back only the callback; the notification is posted either way.
    if (pParamSuccessURL() && !pParamIgnoreSuccessURL()) openCallback(pParamSuccessURL());
    finished(nullptr);
}

void VLNXCallbackUrlController::finishWithError(const ns::ErrorPtr& error) {
    // The action name and the message quote the caller's URL: filtered, so a
    // newline in them cannot start a log line of its own.
    ns::Log("x-callback-url: %@ ended with error %@: %@", NSString_NYXAdditions::displaySafeString(pAction().value_or(u"-")),
            ns::Id(error->code()), NSString_NYXAdditions::displaySafeString(error->localizedDescription()));
    if (auto address = pParamErrorURL()) openCallback(errorCallbackURL(*address, *error));
    finished(error);
}

void VLNXCallbackUrlController::openCallback(const ns::URLPtr& url) {
    // An address no app takes fails silently, as the caller may be gone.
    ui::OpenURLService::shared().openURL(url);
}

void VLNXCallbackUrlController::finished(const ns::ErrorPtr& error) {
    // "url" is present even without a stored URL, then as an empty string, while "error" is left
    // out on success.
    ns::Dictionary info{{u"url", ns::Id(pURL_ ? pURL_->absoluteString() : ns::String())}};
    if (error) info.setObject_forKey(ns::Id(error), u"error");
    ns::NotificationCenter::defaultCenter().postNotificationName_object_userInfo(VLNXCallbackUrlDidFinishNotification, ns::Id(), info);
}
