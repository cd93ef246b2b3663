/*
 * Manages a controller's root view, its place in the controller tree and its appearance state. The
 * view is made when view() first needs it; code that only inspects it reads view_, so that asking
 * doesn't load it. Appearance changes come in pairs: beginAppearanceTransition enters Appearing or
 * Disappearing, endAppearanceTransition settles it, and both then descend to the children whose
 * views lie inside this one's. Size, trait and memory notices go wider, to the whole child list
 * and then the presented controller. Parents own their children, which point back weakly. These
 * passes call shared_from_this(), so a shared_ptr must already own the controller.
 */
#include "Platform/UI/ViewController.hpp"

#include "Platform/UI/NavigationController.hpp"
#include "Platform/UI/NavigationItem.hpp"
#include "Platform/UI/PopoverPresentationController.hpp"
#include "Platform/UI/Screen.hpp"
#include "Platform/UI/Storyboard.hpp"
#include "Platform/UI/View.hpp"
#include "Platform/UI/Window.hpp"

#include <algorithm>

namespace ui {

ViewController::~ViewController() = default;

// ---- the view -------------------------------------------------------------------

ViewPtr ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) setView(std::make_shared<View>(Screen::mainScreen().bounds()));
        // view_ is set by now, so viewDidLoad may call view() freely. A loadView override that
        // calls view() before setView would recurse, as view_ is still empty.
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(const ViewPtr& view) {
    // Clears the old view's back link only if it still names this controller; another controller
    // may have taken that view since.
    if (view_ && view_->viewController_.lock().get() == this) view_->viewController_.reset();
    view_ = view;
    if (view_) view_->viewController_ = weak_from_this();
}

void ViewController::loadView() {
    if (nibName_) {
        // A nib that yields no view falls through to the plain screen-sized one.
        if (auto loaded = Nib::loadNibNamed_owner(*nibName_, shared_from_this())) {
            setView(loaded);
            return;
        }
    }
    setView(std::make_shared<View>(Screen::mainScreen().bounds()));
}

void ViewController::setTitle(const ns::String& title) {
    title_ = title;
    if (navigationItem_) navigationItem_->setTitle(title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>(title_.length() ? std::optional<ns::String>(title_) : std::nullopt);
    }
    return navigationItem_;
}

// ---- appearance -------------------------------------------------------------------

std::vector<ViewControllerPtr> ViewController::childrenForAppearance() const {
    std::vector<ViewControllerPtr> shown;
    if (!view_) return shown;
    for (const auto& child : children_)
        if (child->view_ && child->view_->isDescendantOfView(view_.get())) shown.push_back(child);
    return shown;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keep = shared_from_this();
    if (isAppearing) {
        // Repeated requests stop here, but a reversal midway passes: Appearing, then begin(false),
        // gives Disappearing and viewWillDisappear, and the later end calls viewDidDisappear with
        // no viewDidAppear in between.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    appearanceAnimated_ = animated;
    // The list is built after the callback, so children added in viewWillAppear are included, and
    // it is a copy that callbacks can't disturb.
    for (auto& child : childrenForAppearance()) child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keep = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // No transition is open, so the children are left alone too.
        return;
    }
    for (auto& child : childrenForAppearance()) child->endAppearanceTransition();
}

// ---- containment --------------------------------------------------------------------

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    if (!child || child.get() == this) return;
    if (child->parent_.lock().get() == this) return;
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    // Set last, so parentViewController() is still nil during willMoveToParentViewController.
    child->parent_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last strong reference; without this one, the erase could
    // destroy the controller before its callback.
    auto keep = shared_from_this();
    std::erase_if(parent->children_, [this](const ViewControllerPtr& c) { return c.get() == this; });
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller doesn't find itself.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

// ---- presentation style -------------------------------------------------------------

bool ViewController::coversPresenter() const {
    ModalPresentationStyle style = modalStyle_;
    // The comparison must be numeric: "9.3" sorts below "13" as 9 < 13, giving FullScreen and
    // true, whereas by characters '9' would come after '1'. "13" itself compares equal, giving
    // PageSheet and false.
    if (style == ModalPresentationStyle::Automatic) {
        // Sheets became the default with system 13; before, presentations covered the screen.
        bool sheets = Device::profile().systemVersion.compare(u"13", ns::NumericSearch) != ns::OrderedAscending;
        style = sheets ? ModalPresentationStyle::PageSheet : ModalPresentationStyle::FullScreen;
    }
    return style == ModalPresentationStyle::FullScreen || style == ModalPresentationStyle::CurrentContext;
}

std::shared_ptr<PopoverPresentationController> ViewController::popoverPresentationController() {
    if (modalStyle_ != ModalPresentationStyle::Popover) return nullptr;
    // The object outlives a change of style: switching away from Popover returns nil, and
    // switching back returns the same one.
    if (!popover_) {
        popover_ = std::make_shared<PopoverPresentationController>(
            std::static_pointer_cast<ViewController>(shared_from_this()));
    }
    return popover_;
}

// ---- traits and sizes ------------------------------------------------------------------

TraitCollection ViewController::traitCollection() const {
    if (view_) return view_->traitCollection();
    return TraitCollection::current();
}

void ViewController::propagateSizeChange(const Size& size) {
    auto keep = shared_from_this();
    viewWillTransitionToSize(size);
    // Iterates over a copy because a callback may add or remove children, which would invalidate
    // iterators into children_.
    for (auto& child : std::vector<ViewControllerPtr>(children_)) child->propagateSizeChange(size);
    if (presented_) presented_->propagateSizeChange(size);
}

void ViewController::propagateTraitChange(const TraitCollection& previous) {
    auto keep = shared_from_this();
    traitCollectionDidChange(previous);
    for (auto& child : std::vector<ViewControllerPtr>(children_)) child->propagateTraitChange(previous);
    if (presented_) presented_->propagateTraitChange(previous);
}

void ViewController::propagateMemoryWarning() {
    auto keep = shared_from_this();
    didReceiveMemoryWarning();
    for (auto& child : std::vector<ViewControllerPtr>(children_)) child->propagateMemoryWarning();
    if (presented_) presented_->propagateMemoryWarning();
}

ResponderPtr ViewController::nextResponder() const {
    // A view placed in a superview comes first, so a contained child passes events through the
    // views around it before any controller link is tried.
    if (view_) {
        if (auto superview = view_->superview()) return superview;
    }
    if (auto presenter = presentingViewController()) return presenter;
    return parentViewController();
}

}  // namespace ui
