// x-callback-url actions: other apps open "velmora://x-callback-url/create"
// (a new page holding "text") or ".../append" (the text added to the current
// page), and hear back through their "x-success" or "x-error" address. One
// controller per incoming URL; a taken URL is handled 1.0 s later, and while
// the app lock is up the handling waits, looking again every 1.0 s.
//
// Every finished request posts VLNXCallbackUrlDidFinishNotification with the
// error (nil on success) under "error" and the URL under "url".
//
// Example (the app delegate):
//   auto controller = std::make_shared<VLNXCallbackUrlController>();
//   if (controller->handleApplication_openURL_withRootViewController(app, url, root)) return YES;
#pragma once

#include "Platform/Foundation/Values/Error.hpp"
#include "Platform/Foundation/Values/Object.hpp"
#include "Shell/Handover/VLNXCallbackUrlRequest.hpp"

#include <map>
#include <memory>

namespace ui {
class Application;
}
class VLNRootViewController;

inline const ns::String VLNXCallbackUrlDidFinishNotification = u"VLNXCallbackUrlDidFinishNotification";
inline const ns::String cVLNXCallbackUrlErrorDomain = u"X Callback URL";

enum VLNXCallbackUrlErrorCode : ns::Integer {
    VLNXCallbackUrlErrorUnsupportedAction = 2,
    VLNXCallbackUrlErrorInternal = 3,
    VLNXCallbackUrlErrorDocumentNotEditable = 4,
    VLNXCallbackUrlErrorTextTooLong = 5,
};

class VLNXCallbackUrlController final : public ns::Object {
public:
    VLNXCallbackUrlController();
    ns::String className() const override { return u"VLNXCallbackUrlController"; }

    // YES when the URL is an x-callback URL; its action then runs later.
    bool handleApplication_openURL_withRootViewController(ui::Application& application, const ns::URLPtr& url,
                                                          const std::shared_ptr<VLNRootViewController>& root);

    // ---- the request, read from pURL on every use
    ns::URLPtr pURL() const { return pURL_; }
    std::optional<ns::String> pAction() const { return request().action; }
    std::optional<ns::String> pParamSourceApp() const { return request().sourceApp; }
    std::optional<ns::String> pParamText() const { return request().text; }
    bool pParamIgnoreSuccessURL() const { return request().ignoreSuccessURL; }
    ns::URLPtr pParamSuccessURL() const { return request().successURL; }
    ns::URLPtr pParamErrorURL() const { return request().errorURL; }
    ns::URLPtr pParamCancelURL() const { return request().cancelURL; }
    // Action path → name of its handler operation.
    const std::map<ns::String, ns::String>& pActionHandlers() const { return pActionHandlers_; }

    // ---- the actions (found by name through the table)
    void handleCreateAction();
    void handleAppendAction();

    // The error URL for an error: the "x-error" address with exactly
    // "errorCode" and "errorMessage" as its query; the address unchanged
    // when no URL can be formed.
    static ns::URLPtr errorCallbackURL(const ns::URL& errorURL, const ns::Error& error);
    static ns::ErrorPtr errorWithCode(ns::Integer code, const std::optional<ns::String>& action = std::nullopt);

private:
    VLNXCallbackUrlRequest request() const;
    void handleURLAfterDelay();
    void runAction();
    void finishWithSuccess();
    void finishWithError(const ns::ErrorPtr& error);
    void finished(const ns::ErrorPtr& error);
    void openCallback(const ns::URLPtr& url);

    std::map<ns::String, ns::String> pActionHandlers_;
    std::map<ns::String, void (VLNXCallbackUrlController::*)()> pOperations_;
    ns::URLPtr pURL_;
    std::weak_ptr<VLNRootViewController> pRootViewController_;
};
