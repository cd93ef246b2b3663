// The scroll bar controller: position reports, forced hiding and fading.
#include "Toolkit/Scrollbar/NYXScrollbarViewController.hpp"

#include "Platform/Foundation/Runtime/RunLoop.hpp"
#include "Platform/UI/View.hpp"
#include "Toolkit/Scrollbar/NYXScrollbarView.hpp"

#include <cmath>

namespace {
// Scheduling and cancelling find each other by target, this name and an empty argument, so both
// have to use the same constant.
const ns::String cFadeOutSelector = u"fadeOut";
}

// ---- view --------------------------------------------------------------------------

void NYXScrollbarViewController::loadView() {
    ui::ViewController::loadView();
    // A track that is already set is kept, and ownsTrackLayout_ is not turned on for it, so
    // viewDidLayoutSubviews leaves its frame alone.
    if (pScrollbarView()) return;
    auto root = view();
    auto track = NYXScrollbarView::initWithFrame(root->bounds());
    root->addSubview(track);
    pScrollbarView_ = track;
    ownsTrackLayout_ = true;
}

void NYXScrollbarViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The bar starts out transparent and appears with the first position report, which fades it
    // in.
    view()->setAlpha(0);
    auto track = pScrollbarView();
    if (!track) return;
    // The track lives in this controller's view: a strong capture would keep both alive.
    std::weak_ptr<NYXScrollbarViewController> weakSelf =
        std::static_pointer_cast<NYXScrollbarViewController>(shared_from_this());
    track->setDidChangeCallback([weakSelf](NYXScrollbarView&) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->setParentInteraction(true);
        // Each drag step or tap restarts the countdown, so the fade-out comes cFadeOutDelay after
        // the last one and not in the middle of a drag.
        self->scheduleFadeOutAfterDelay(cFadeOutDelay);
        if (self->pDidChangeCallback_) {
            // Copied so that the running callback stays intact if it sets a new one on the
            // controller.
            auto callback = self->pDidChangeCallback_;
            callback(*self);
        }
    });
}

void NYXScrollbarViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    if (!ownsTrackLayout_) return;
    if (auto track = pScrollbarView()) track->setFrame(view()->bounds());
}

// ---- position ------------------------------------------------------------------------

double NYXScrollbarViewController::pCurrentPosition() const {
    auto track = pScrollbarView();
    double position = track ? track->pThumbPositionInPercent() : 0;
    // Turns the share back into an offset: position 0.25 in a document of 1000 with a page of 200
    // gives 0.25 x 800 = 200.
    return position * (pTotalDocumentHeight_ - pPageHeight_);
}

void NYXScrollbarViewController::setCurrentPosition_pageHeight_totalDocumentHeight(double offset, double pageHeight,
                                                                                    double totalDocumentHeight) {
    // Both heights are kept because pCurrentPosition needs them to turn later drags into offsets.
    pTotalDocumentHeight_ = totalDocumentHeight;
    pPageHeight_ = pageHeight;
    if (auto track = pScrollbarView()) {
        // Offset 200, page 200 and document 1000 give size 0.2 and position 200 / 800 = 0.25. An
        // empty document gives a full-length thumb, and one with nothing to scroll gives position
        // 0, so neither division meets a zero.
        track->setPThumbSizeInPercent(totalDocumentHeight > 0 ? pageHeight / totalDocumentHeight : 1);
        double scrollable = totalDocumentHeight - pageHeight;
        track->setPThumbPositionInPercent(scrollable > 0 ? offset / scrollable : 0);
    }
    // Whole points only: content taller by a fraction of a point has nothing to scroll.
    bool fits = std::trunc(pageHeight) >= std::trunc(totalDocumentHeight);
    auto root = view();
    // Decided before fadeIn, which animates a visible bar but sets the alpha of a hidden one
    // directly.
    root->setHidden(pScrollbarHidden_ || fits);
    // A hidden bar drops its running fades.
    if (root->isHidden()) ++fadeGeneration_;
    setParentInteraction(true);
    fadeIn();
    scheduleFadeOutAfterDelay(cFadeOutDelay);
}

void NYXScrollbarViewController::setPScrollbarHidden(bool hidden) {
    // The flag is stored as well as applied, because every position report works out the hiding
    // again from it.
    pScrollbarHidden_ = hidden;
    view()->setHidden(hidden);
}

// ---- fading ----------------------------------------------------------------------------

void NYXScrollbarViewController::setParentInteraction(bool enabled) {
    // Switches the view that contains the bar, not the bar itself; before the bar has a superview
    // this does nothing.
    if (auto parent = view()->superview()) parent->setUserInteractionEnabled(enabled);
}

void NYXScrollbarViewController::fadeIn() {
    setParentInteraction(true);
    // Outdates a fade-out still under way: if that one started as generation 5, this makes it 6,
    // and its completion no longer turns touches off.
    ++fadeGeneration_;
    auto root = view();
    if (root->isHidden()) {
        root->setAlpha(1);
        return;
    }
    ui::View::animateWithDuration_animations(cFadeDuration, [root] { root->setAlpha(1); });
}

void NYXScrollbarViewController::fadeOut() {
    // Keeps this fade's own number for the completion to compare with the counter. Touches stay on
    // until the animation has ended, except for a hidden bar, which has nothing to animate and
    // switches them off at once.
    unsigned generation = ++fadeGeneration_;
    auto root = view();
    if (root->isHidden()) {
        root->setAlpha(0);
        setParentInteraction(false);
        return;
    }
    std::weak_ptr<NYXScrollbarViewController> weakSelf =
        std::static_pointer_cast<NYXScrollbarViewController>(shared_from_this());
    ui::View::animateWithDuration_animations_completion(cFadeDuration, [root] { root->setAlpha(0); },
                                                        [weakSelf, generation](bool) {
                                                            auto self = weakSelf.lock();
                                                            // Faded in again meanwhile: the bar must stay touchable.
                                                            if (self && self->fadeGeneration_ == generation)
                                                                self->setParentInteraction(false);
                                                        });
}

void NYXScrollbarViewController::scheduleFadeOutAfterDelay(double seconds) {
    // Dropping the earlier request first leaves at most one pending: three reports in quick
    // succession lead to one fade-out, timed from the last.
    cancelScheduledFadeOut();
    auto self = shared_from_this();
    ns::RunLoop::main().performAfterDelay(self, cFadeOutSelector, ns::Id(), seconds, [this] { fadeOut(); });
}

void NYXScrollbarViewController::cancelScheduledFadeOut() {
    // Removes only a fade-out that is still waiting; one already animating is outdated through
    // fadeGeneration_ instead.
    ns::RunLoop::main().cancelPreviousPerformRequestsWithTarget_selector_object(shared_from_this(), cFadeOutSelector,
                                                                               ns::Id());
}
