// The toolkit's drawn scroll bar as a controller its owner embeds: the owner
// reports its offset, visible height and content height; the bar shows the
// visible share and the place, fades in on each report and fades out 2.0 s
// after the last report or user change, and tells the owner when the user
// dragged or paged.
//
// Example:
//   bar->setDidChangeCallback([page](NYXScrollbarViewController& bar) { page->scrollTo(bar.pCurrentPosition()); });
//   bar->setCurrentPosition_pageHeight_totalDocumentHeight(offset, visibleHeight, contentHeight);
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/ViewController.hpp"

class NYXScrollbarView;

class NYXScrollbarViewController : public ui::ViewController {
public:
    using ChangeCallback = ns::Block<void(NYXScrollbarViewController&)>;

    // Seconds a fade takes, and how long the bar stays after a report or user change.
    static constexpr double cFadeDuration = 0.4;
    static constexpr double cFadeOutDelay = 2.0;

    // Made in code: the view holds one track that fills it.
    NYXScrollbarViewController() = default;
    // Made from an interface file, which builds the view and connects the track
    // with setPScrollbarView; without a connected track the controller adds one
    // that fills its view.
    explicit NYXScrollbarViewController(const ns::String& nibName) : ui::ViewController(nibName) {}

    bool pScrollbarHidden() const { return pScrollbarHidden_; }
    // Hides or shows the bar at once; while set, reports keep it hidden.
    void setPScrollbarHidden(bool hidden);
    std::shared_ptr<NYXScrollbarView> pScrollbarView() const { return pScrollbarView_.lock(); }
    void setPScrollbarView(const std::shared_ptr<NYXScrollbarView>& track) { pScrollbarView_ = track; }
    // Runs after the user dragged the thumb or tapped the track.
    void setDidChangeCallback(ChangeCallback callback) { pDidChangeCallback_ = std::move(callback); }
    double pTotalDocumentHeight() const { return pTotalDocumentHeight_; }
    double pPageHeight() const { return pPageHeight_; }
    // The content offset the thumb stands for: position x (total - page height).
    double pCurrentPosition() const;

    // Places the thumb for the owner's offset, visible height and content
    // height, hides the bar when everything fits (heights compared in whole
    // points), then fades it in and schedules the fade-out.
    void setCurrentPosition_pageHeight_totalDocumentHeight(double offset, double pageHeight, double totalDocumentHeight);

    void fadeIn();
    // A faded bar lets touches through: its parent takes none until the next fade-in.
    void fadeOut();
    void scheduleFadeOutAfterDelay(double seconds);
    void cancelScheduledFadeOut();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    ns::String className() const override { return u"NYXScrollbarViewController"; }

private:
    void setParentInteraction(bool enabled);

    bool pScrollbarHidden_ = false;
    std::weak_ptr<NYXScrollbarView> pScrollbarView_;
    ChangeCallback pDidChangeCallback_;
    double pTotalDocumentHeight_ = 0;
    double pPageHeight_ = 0;
    // The track was made here, so it follows the view's size.
    bool ownsTrackLayout_ = false;
    // Counts fades; a fade-out that ends after a later fade must not turn the parent's touches off.
    unsigned fadeGeneration_ = 0;
};
