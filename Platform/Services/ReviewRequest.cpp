// The review request's record and its simulated prompt window.
#include "Platform/Services/ReviewRequest.hpp"

#include "Platform/Foundation/Runtime/NotificationCenter.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"

namespace svc {

namespace {

// Carries nothing but its class name, by which an observer can tell the prompt from other windows.
class ReviewPromptWindow final : public ns::Object {
public:
    ns::String className() const override { return cReviewPromptWindowClassName; }
};

}  // namespace

ReviewRequest& ReviewRequest::shared() {
    static ReviewRequest request;
    // A second static makes the hook register once, on the first call, when request already
    // exists. The hook needs no capture because request is static.
    static const bool registered = [] {
        ns::SharedInstances::addResetHook([] { request.reset(); });
        return true;
    }();
    (void)registered;
    return request;
}

void ReviewRequest::simulatePromptWindowShown() {
    // Each call makes a new window and keeps no reference to it; the request count is not touched.
    ns::NotificationCenter::defaultCenter().postNotificationName_object(UIWindowDidBecomeVisibleNotification,
                                                                        ns::Id(std::make_shared<ReviewPromptWindow>()));
}

}  // namespace svc
