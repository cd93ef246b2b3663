#include "Platform/UI/Transitions.hpp"

#include "Platform/Foundation/Values/Exception.hpp"
#include "Platform/Foundation/Values/Log.hpp"
#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/Foundation/Runtime/SharedInstance.hpp"
#include "Platform/UI/PopoverPresentationController.hpp"
#include "Platform/UI/View.hpp"
#include "Platform/UI/Window.hpp"

#include <deque>

namespace ui {

namespace {

struct State {
    bool running = false;
    // done() is turning the queue: a transition that ends while it starts
    // (one that finds nothing to do) goes back to that loop instead of
    // starting the next one a stack frame deeper.
    bool draining = false;
    std::deque<ns::Block<void()>> waiting;
};

State& state() {
    static State* s = [] {
        auto* created = new State();
        ns::SharedInstances::addResetHook([created] {
            created->running = false;
            created->draining = false;
            created->waiting.clear();
        });
        return created;
    }();
    return *s;
}

// The controller that presents on behalf of `controller`: its topmost container.
ViewControllerPtr presentationContext(ViewControllerPtr controller) {
    while (auto parent = controller->parentViewController()) controller = parent;
    return controller;
}

}  // namespace

void Transitions::run(ns::Block<void()> start) {
    State& s = state();
    // While the queue drains, a new request waits behind the ones already
    // waiting, as it would behind a running transition.
    if (s.running || s.draining) {
        s.waiting.push_back(std::move(start));
        return;
    }
    s.running = true;
    start();
}

void Transitions::after(bool animated, ns::Block<void()> finish) {
    ns::RunLoop::main().performAfterDelay(nullptr, u"transitionDidFinish", nullptr, animated ? cTransitionDuration : 0,
                                          std::move(finish));
}

void Transitions::done() {
    State& s = state();
    s.running = false;
    if (s.draining) return;  // the loop below, further up the stack, starts the next one
    // A loop, never recursion: any number of waiting transitions that end at
    // once (dismissals of what is already gone) take one frame between them.
    s.draining = true;
    struct Drained {
        State& s;
        ~Drained() { s.draining = false; }
    } drained{s};
    while (!s.running && !s.waiting.empty()) {
        auto next = std::move(s.waiting.front());
        s.waiting.pop_front();
        s.running = true;
        next();
    }
}

bool Transitions::isRunning() { return state().running; }

void Transitions::present(const ViewControllerPtr& presenter, const ViewControllerPtr& controller, bool animated,
                          ns::Block<void()> completion) {
    if (!presenter || !controller) return;
    if (controller->presentingViewController() || controller->parentViewController()) {
        // The platform raises here: presenting a controller twice is a programming error.
        ns::Exception::raise(ns::NSInvalidArgumentException,
                             ns::stringWithFormat("Application tried to present modally a view controller %@ that is "
                                                  "already presented or has a parent.",
                                                  controller->description()));
    }
    run([presenter, controller, animated, completion = std::move(completion)]() mutable {
        ViewControllerPtr host = presentationContext(presenter);
        if (controller->presentingViewController()) {
            ns::Log("Warning: Attempt to present %@ which is already presented", controller->description());
            done();
            return;
        }
        if (auto already = host->presentedViewController()) {
            ns::Log("Warning: Attempt to present %@ on %@ which is already presenting %@", controller->description(),
                    host->description(), already->description());
            done();
            return;
        }
        Window* window = host->isViewLoaded() ? host->view()->window() : nullptr;
        if (!window) {
            ns::Log("Warning: Attempt to present %@ on %@ whose view is not in the window hierarchy!",
                    controller->description(), host->description());
            done();
            return;
        }
        if (auto popover = controller->popoverPresentationController()) popover->prepareForPresentation();
        host->presented_ = controller;
        controller->presenting_ = host;
        controller->beingPresented_ = true;
        ViewPtr view = controller->view();
        view->setFrame(window->bounds());
        bool covers = controller->coversPresenter();
        if (covers) host->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
        window->addSubview(view);
        after(animated, [host, controller, covers, completion = std::move(completion)]() mutable {
            controller->endAppearanceTransition();
            if (covers) host->endAppearanceTransition();
            controller->beingPresented_ = false;
            // The completion runs before a waiting transition starts; what it
            // requests itself waits behind those already waiting.
            ns::callOnceAndClear(completion);
            done();
        });
    });
}

void Transitions::dismiss(const ViewControllerPtr& controller, bool animated, ns::Block<void()> completion) {
    if (!controller) return;
    run([controller, animated, completion = std::move(completion)]() mutable {
        // Dismissing asks the presenter: the controller's own presented one, or
        // the one that presented the controller (or its container).
        ViewControllerPtr presenter;
        if (controller->presentedViewController()) {
            presenter = presentationContext(controller);
        } else {
            presenter = presentationContext(controller)->presentingViewController();
        }
        if (!presenter || !presenter->presentedViewController()) {
            done();  // nothing presented: nothing happens, as on the platform
            return;
        }
        ViewControllerPtr dismissed = presenter->presentedViewController();
        std::vector<ViewControllerPtr> chain;  // dismissed and whatever it presents, bottom to top
        for (auto c = dismissed; c; c = c->presentedViewController()) chain.push_back(c);
        for (auto& c : chain) c->beingDismissed_ = true;
        bool covers = dismissed->coversPresenter();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginAppearanceTransition(false, animated);
        if (covers) presenter->beginAppearanceTransition(true, animated);
        after(animated, [presenter, chain, covers, completion = std::move(completion)]() mutable {
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->endAppearanceTransition();
            for (auto& c : chain) {
                if (c->isViewLoaded()) c->view()->removeFromSuperview();
                c->presented_ = nullptr;
                c->presenting_.reset();
                c->beingDismissed_ = false;
            }
            presenter->presented_ = nullptr;
            if (covers) presenter->endAppearanceTransition();
            ns::callOnceAndClear(completion);
            done();
        });
    });
}

void ViewController::presentViewController_animated_completion(const ViewControllerPtr& controller, bool animated,
                                                               ns::Block<void()> completion) {
    Transitions::present(std::static_pointer_cast<ViewController>(shared_from_this()), controller, animated,
                         std::move(completion));
}

void ViewController::dismissViewControllerAnimated_completion(bool animated, ns::Block<void()> completion) {
    Transitions::dismiss(std::static_pointer_cast<ViewController>(shared_from_this()), animated, std::move(completion));
}

}  // namespace ui
