// Views: a tree of rectangles that owns the state a screen shows, headless.
// A view has a frame in its superview and bounds of its own, subviews in
// back-to-front order, a tag, hidden and alpha, colours, accessibility texts,
// layout and display requests (served at the end of a run-loop turn), gesture
// recognisers and hit testing. Animations apply their final values at once and
// complete after their duration on the run loop's clock.
#pragma once

#include "Platform/Text/Color.hpp"
#include "Platform/UI/Geometry.hpp"
#include "Platform/UI/Responder.hpp"
#include "Platform/UI/TraitCollection.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class GestureRecognizer;
class GraphicsContext;
class Interaction;
class Layer;
class LayoutConstraint;
class View;
class ViewController;
class Window;
using ViewPtr = std::shared_ptr<View>;

enum ViewAnimationOptions : unsigned { ViewAnimationOptionNone = 0, ViewAnimationOptionCurveEaseInOut = 0,
                                       ViewAnimationOptionBeginFromCurrentState = 1 << 2,
                                       ViewAnimationOptionAllowUserInteraction = 1 << 1 };

class View : public Responder {
public:
    View() = default;
    explicit View(const Rect& frame) : frame_(frame) {}
    static std::shared_ptr<View> viewWithFrame(const Rect& frame) { return std::make_shared<View>(frame); }

    // ---- geometry
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    void setBounds(const Rect& bounds);
    Point center() const { return RectCenter(frame_); }
    void setCenter(const Point& center);
    // The part of the view not covered by the window's bars and rounded corners.
    EdgeInsets safeAreaInsets() const;

    // ---- hierarchy
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    void addSubview(const ViewPtr& view);
    void insertSubview_atIndex(const ViewPtr& view, ns::Integer index);
    void removeFromSuperview();
    void bringSubviewToFront(const ViewPtr& view);
    void sendSubviewToBack(const ViewPtr& view);
    bool isDescendantOfView(const View* view) const;
    // The window the view is in, or nil.
    Window* window() const;
    // Depth first, the view itself first; nil when no view has the tag.
    ViewPtr viewWithTag(ns::Integer tag);

    // ---- appearance
    ns::Integer tag() const { return tag_; }
    void setTag(ns::Integer tag) { tag_ = tag; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    ColorPtr backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(ColorPtr color);
    ColorPtr tintColor() const;  // its own, else the superview's
    ColorPtr ownTintColor() const { return tintColor_; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    void setTintColor(ColorPtr color) { tintColor_ = std::move(color); }
    // Hidden, or faded out below the platform's touch threshold, or in a hidden superview.
    bool isEffectivelyHidden() const;
    // The view's own layer (Layer.hpp), made on first use; shapes laid over
    // the view are its sublayers.
    const std::shared_ptr<Layer>& layer();

    // ---- accessibility
    std::optional<ns::String> accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(const std::optional<ns::String>& label) { accessibilityLabel_ = label; }
    std::optional<ns::String> accessibilityHint() const { return accessibilityHint_; }
    void setAccessibilityHint(const std::optional<ns::String>& hint) { accessibilityHint_ = hint; }
    std::optional<ns::String> accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(const std::optional<ns::String>& identifier) { accessibilityIdentifier_ = identifier; }
    bool isAccessibilityElement() const { return accessibilityElement_; }
    void setIsAccessibilityElement(bool element) { accessibilityElement_ = element; }

    // ---- constraints: kept as records (see LayoutConstraint.hpp)
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const LayoutConstraint* constraint);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) { translatesMask_ = translates; }

    // ---- layout and display: requests are served at the end of the turn
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews();
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    // How often the view was redrawn (display requests served).
    int displayCount() const { return displayCount_; }
    // Serves display requests of this view and its subviews.
    void displayIfNeeded();
    // Draws the view's own content into the current drawing context, in the
    // view's bounds coordinates; a plain view draws nothing.
    virtual void drawRect(const Rect& rect) { (void)rect; }
    // Draws the view and its visible subviews (background, drawRect, alpha),
    // the context's current coordinates taken as the view's bounds space.
    // Each view's own content is clipped to its bounds.
    void renderInContext(GraphicsContext& context);
    virtual Size sizeThatFits(const Size& size) const { (void)size; return frame_.size; }
    void sizeToFit();

    // ---- input
    // The deepest visible, interactive view containing the point (in this view's coordinates), or nil.
    virtual ViewPtr hitTest(const Point& point);
    virtual bool pointInside(const Point& point) const;
    Point convertPoint_toView(const Point& point, const View* view) const;
    Point convertPoint_fromView(const Point& point, const View* view) const;
    Rect convertRect_toView(const Rect& rect, const View* view) const;
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // ---- traits
    virtual TraitCollection traitCollection() const;
    virtual void traitCollectionDidChange(const TraitCollection& previous) { (void)previous; }

    // ---- animation
    // Runs `animations` at once (the model takes the final values) and calls
    // `completion(true)` after `delay + duration` seconds on the run loop; a
    // zero duration completes on the next turn.
    static void animateWithDuration_delay_options_animations_completion(double duration, double delay,
                                                                        ViewAnimationOptions options,
                                                                        const ns::Block<void()>& animations,
                                                                        ns::Block<void(bool finished)> completion);
    static void animateWithDuration_animations_completion(double duration, const ns::Block<void()>& animations,
                                                          ns::Block<void(bool finished)> completion) {
        animateWithDuration_delay_options_animations_completion(duration, 0, ViewAnimationOptionNone, animations,
                                                                std::move(completion));
    }
    static void animateWithDuration_animations(double duration, const ns::Block<void()>& animations) {
        animateWithDuration_animations_completion(duration, animations, nullptr);
    }
    // Whether the code runs inside an animation block.
    static bool isAnimating();

    ResponderPtr nextResponder() const override;
    ns::String description() const override;

    // The controller whose root view this is, or nil.
    std::shared_ptr<ViewController> viewController() const;

    // Interactions (DropInteraction.hpp), in the order added; an
    // interaction belongs to one view at a time.
    void addInteraction(const std::shared_ptr<Interaction>& interaction);
    void removeInteraction(const std::shared_ptr<Interaction>& interaction);
    const std::vector<std::shared_ptr<Interaction>>& interactions() const { return interactions_; }

protected:
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // Pushes a trait change down the tree.
    void propagateTraitChange(const TraitCollection& previous);

private:
    friend class ViewController;
    friend class Window;
    void detach();
    void notifyWindowChange();

    Rect frame_;
    Point boundsOrigin_;
    std::weak_ptr<View> superview_;
    std::vector<ViewPtr> subviews_;
    ns::Integer tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1.0;
    bool userInteractionEnabled_ = true;
    bool opaque_ = true;
    ColorPtr backgroundColor_;
    ColorPtr tintColor_;
    std::optional<ns::String> accessibilityLabel_;
    std::optional<ns::String> accessibilityHint_;
    std::optional<ns::String> accessibilityIdentifier_;
    bool accessibilityElement_ = false;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    int displayCount_ = 0;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    std::vector<std::shared_ptr<Interaction>> interactions_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    bool translatesMask_ = true;
    std::weak_ptr<ns::Object> viewController_;
    std::shared_ptr<Layer> layer_;
};

}  // namespace ui
