// The transitions of view controllers (presentations, dismissals, pushes and
// pops): one at a time; one requested while another runs waits for it.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/ViewController.hpp"

namespace ui {

struct Transitions {
    // Starts the transition now, or when the running one has finished.
    static void run(ns::Block<void()> start);
    // Calls `finish` at the end of a transition: after cTransitionDuration when
    // animated, on the next run-loop turn otherwise. `finish` must call done().
    static void after(bool animated, ns::Block<void()> finish);
    // Ends the running transition and starts the next waiting one; those
    // that end as they start (nothing to dismiss) are passed over in a loop,
    // so the stack does not grow with the queue.
    static void done();
    static bool isRunning();

    static void present(const ViewControllerPtr& presenter, const ViewControllerPtr& controller, bool animated,
                        ns::Block<void()> completion);
    static void dismiss(const ViewControllerPtr& controller, bool animated, ns::Block<void()> completion);
};

}  // namespace ui
