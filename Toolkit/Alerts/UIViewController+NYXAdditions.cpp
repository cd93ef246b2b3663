// Dismissal of a presented controller that waits out transitions under way.
#include "Toolkit/Alerts/UIViewController+NYXAdditions.hpp"

#include "Platform/Foundation/Runtime/DispatchQueue.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/ViewController.hpp"

namespace UIViewController_NYXAdditions {

namespace {

constexpr double cRetryDelay = 0.1;

// The block owns the controller and the completion, so both stay alive through the delay. Each
// retry runs all the checks again, since the state may have changed in the meantime.
void retryLater(const std::shared_ptr<ui::ViewController>& self, bool animated, const ns::Block<void()>& completion) {
    ns::RunLoop::main().performAfterDelay(self, u"safeDismissAnimated:completion:", ns::Id(), cRetryDelay,
                                          [self, animated, completion] {
                                              safeDismissAnimated_completion(self, animated, completion);
                                          });
}

}  // namespace

// Each call takes one branch. The waiting branches hand the completion to a later call, and only
// the last dismissal or the not-presented branch uses it up, so it is not run once per retry. A
// null controller ends the call without running the completion.
void safeDismissAnimated_completion(const std::shared_ptr<ui::ViewController>& self, bool animated,
                                    ns::Block<void()> completion) {
    if (!self) return;
    // Tested first, so that a controller already on its way out is not told to dismiss again.
    if (self->isBeingDismissed()) {
        ns::Log(u"%@ is currently being DISMISSED.", self->description());
        retryLater(self, animated, completion);
        return;
    }
    if (auto presented = self->presentedViewController()) {
        ns::Log(u"Dismissing %@ with modal presentation %@. Waiting for modal to dismiss!", self->description(),
                presented->description());
        // Dismissing a controller that presents another takes down the presented one and leaves
        // this one up, so the whole check has to start over. The caller's animated flag is kept
        // for that later round.
        self->dismissViewControllerAnimated_completion(false, [self, animated, completion] {
            // Queued on the main queue instead of called directly, so the next attempt starts
            // after this completion has returned.
            ns::dispatchMain([self, animated, completion] { safeDismissAnimated_completion(self, animated, completion); });
        });
        return;
    }
    // A retry also ends here when an earlier dismissal has finished, which is how a second caller
    // gets its completion.
    if (!self->presentingViewController()) {
        ns::Log(u"%@ is NOT PRESENTED. Cancelling this dismiss!", self->description());
        if (completion) {
            ns::Log(u"There may have been multiple dismiss calls. We are triggering the outstanding completion!!!");
            completion();
        }
        return;
    }
    if (self->isBeingPresented()) {
        ns::Log(u"%@ is currently being PRESENTED. Postponing dismiss!", self->description());
        retryLater(self, animated, completion);
        return;
    }
    ns::Log(u"%@ is now DISMISSED", self->description());
    self->dismissViewControllerAnimated_completion(animated, std::move(completion));
}

}  // namespace UIViewController_NYXAdditions
