// URLs and shortcut items that other apps and the Home screen hand to the
// app. After the storage library's sign-in redirects, a URL goes to the
// x-callback actions and, when they decline it, to the root's opening of
// handed-over files, which takes file URLs only. Every URL is outside input.
#include "Shell/App/VLNAppDelegate.hpp"

#include "Platform/Foundation/Values/Log.hpp"
#include "Shell/Root/VLNRootViewController.hpp"
#include "Shell/Services/VLNQuickActionController.hpp"
#include "Shell/Services/VLNXCallbackUrlController.hpp"

namespace {

// The open-URL options that name the sending app and its annotation.
const ns::String cOpenURLOptionsSourceApplicationKey = u"UIApplicationOpenURLOptionsSourceApplicationKey";
const ns::String cOpenURLOptionsAnnotationKey = u"UIApplicationOpenURLOptionsAnnotationKey";

// An action URL carries at most 1 MiB of text, percent-encoded up to three
// times as long; anything longer is not read at all.
constexpr std::size_t cLongestCallbackURL = 4 * 1024 * 1024;
// No path of a handed-over file comes near this.
constexpr std::size_t cLongestFileURL = 64 * 1024;

}  // namespace

void VLNAppDelegate::initializeQuickActionController() {
    if (!pQuickActionController_) pQuickActionController_ = std::make_shared<VLNQuickActionController>();
}

void VLNAppDelegate::application_performActionForShortcutItem_completionHandler(ui::Application& application,
                                                                                const ui::ApplicationShortcutItem& item,
                                                                                ns::Block<void(bool)> completion) {
    (void)application;
    initializeDataIfNeeded();
    initializeQuickActionController();
    pQuickActionController_->performActionWithIdentifier_andCompletionHandler(item.type, std::move(completion));
}

bool VLNAppDelegate::routeCallbackURL(ui::Application& application, const ns::URLPtr& url) {
    if (!url || url->absoluteString().length() > static_cast<ns::Integer>(cLongestCallbackURL)) return false;
    auto controller = std::make_shared<VLNXCallbackUrlController>();
    return controller->handleApplication_openURL_withRootViewController(application, url, pRootViewController_);
}

bool VLNAppDelegate::routeHandedOverFileURL(const ns::URLPtr& url, const ns::Dictionary& options) {
    if (!url || !pRootViewController_) return false;
    if (!url->isFileURL() || url->absoluteString().length() > static_cast<ns::Integer>(cLongestFileURL)) {
        ns::Log("Declined URL of %@ characters: not a file URL this app takes", ns::Id(url->absoluteString().length()));
        return false;
    }
    const ns::String source = options.objectForKey(cOpenURLOptionsSourceApplicationKey).stringValue().value_or(ns::String());
    return pRootViewController_->openURL_fromApp_withAnnotation(url, source, options.objectForKey(cOpenURLOptionsAnnotationKey));
}
