// View controllers: a lazily loaded root view, appearance callbacks,
// containment of child controllers, modal presentation and dismissal with
// their transition states, trait and size changes.
//
// Appearance order of this layer (the platform's):
//   present B on A (full screen): A willDisappear, B willAppear, … B didAppear, A didDisappear, completion
//   dismiss B:                    B willDisappear, A willAppear, … B didDisappear, A didAppear, completion
//   push B over A:                A willDisappear, B willAppear, … A didDisappear, B didAppear
//   pop B back to A:              B willDisappear, A willAppear, … B didDisappear, A didAppear
// "…" is the transition: 0.35 s when animated, the next run-loop turn otherwise.
// Sheets, form sheets, alerts and popovers leave the presenter on screen, so it
// gets no callbacks. A transition requested while another runs waits for it.
#pragma once

#include "Platform/Foundation/Values/Block.hpp"
#include "Platform/UI/Responder.hpp"
#include "Platform/UI/TraitCollection.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class NavigationController;
class NavigationItem;
class PopoverPresentationController;
class Storyboard;
class View;
using ViewPtr = std::shared_ptr<View>;
class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;

enum class ModalPresentationStyle { FullScreen = 0, PageSheet = 1, FormSheet = 2, CurrentContext = 3,
                                    OverFullScreen = 5, OverCurrentContext = 6, Popover = 7, Automatic = -2 };

// Seconds an animated presentation, dismissal, push or pop takes.
inline constexpr double cTransitionDuration = 0.35;

class ViewController : public Responder {
public:
    ViewController() = default;
    // A controller whose view is built by the nib registered under this name.
    explicit ViewController(const ns::String& nibName) : nibName_(nibName) {}
    ~ViewController() override;

    // ---- the view
    // Loads the view on first use (loadView, then viewDidLoad).
    ViewPtr view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(const ViewPtr& view);
    std::optional<ns::String> nibName() const { return nibName_; }
    ns::String title() const { return title_; }
    // Also the title of the navigation item, as the bar shows the controller's title.
    void setTitle(const ns::String& title);
    // What a navigation bar shows for this controller; made on first use with its title.
    std::shared_ptr<NavigationItem> navigationItem();

    // ---- callbacks for subclasses
    // Builds the view: from the nib when one is named, else a plain view of the screen's size.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    virtual void traitCollectionDidChange(const TraitCollection& previous) { (void)previous; }
    virtual void viewWillTransitionToSize(const Size& size) { (void)size; }
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }

    // ---- appearance
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }
    // Starts or ends an appearance change; children whose views are shown follow.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // ---- containment
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    ViewControllerPtr parentViewController() const { return parent_.lock(); }
    // The nearest navigation controller above, or nil.
    std::shared_ptr<NavigationController> navigationController() const;

    // ---- presentation
    void presentViewController_animated_completion(const ViewControllerPtr& controller, bool animated,
                                                   ns::Block<void()> completion);
    // Dismisses what this controller presents, or this controller when it presents nothing.
    void dismissViewControllerAnimated_completion(bool animated, ns::Block<void()> completion);
    ViewControllerPtr presentedViewController() const { return presented_; }
    ViewControllerPtr presentingViewController() const { return presenting_.lock(); }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    // True while a navigation push or pop adds this controller to, or takes it
    // from, its parent (from the appearance callbacks until the move ends).
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalStyle_ = style; }
    // Whether presenting this controller takes the presenter off screen.
    bool coversPresenter() const;
    // The controller of the popover this controller is shown in: nil unless the
    // presentation style is popover; made on first use and kept.
    std::shared_ptr<PopoverPresentationController> popoverPresentationController();
    // A modal popover stays up when the user taps outside it.
    bool isModalInPopover() const { return modalInPopover_; }
    void setModalInPopover(bool modal) { modalInPopover_ = modal; }

    // ---- traits and sizes
    TraitCollection traitCollection() const;
    // Tells this controller, its children and what it presents (the window calls it).
    void propagateSizeChange(const Size& size);
    void propagateTraitChange(const TraitCollection& previous);
    void propagateMemoryWarning();

    // The storyboard that made this controller, or nil.
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_; }

    ResponderPtr nextResponder() const override;

protected:
    // Children whose views are in this controller's view (they follow its appearance).
    virtual std::vector<ViewControllerPtr> childrenForAppearance() const;

private:
    friend class Storyboard;
    friend class NavigationController;
    friend struct Transitions;

    ViewPtr view_;
    std::optional<ns::String> nibName_;
    ns::String title_;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    std::vector<ViewControllerPtr> children_;
    std::weak_ptr<ViewController> parent_;
    ViewControllerPtr presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    ModalPresentationStyle modalStyle_ = ModalPresentationStyle::Automatic;
    bool modalInPopover_ = false;
    std::shared_ptr<PopoverPresentationController> popover_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<Storyboard> storyboard_;
};

}  // namespace ui
